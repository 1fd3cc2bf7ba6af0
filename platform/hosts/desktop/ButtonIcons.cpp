/*
 * Turns a button's text into a themed icon name in two steps. The whole text is first compared
 * with a few symbol-font glyphs, then its lowercased words are compared with a few command
 * keywords. The first match decides, and a text without one gives an empty string, which tells the
 * button to show its text.
 */
#include "ButtonIcons.h"

#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace Velt::Platform::Desktop {

namespace {

std::vector<std::string> LowercaseWords(std::string_view text) {
    // Starting with one empty word keeps back() valid throughout. Only the last word can be empty,
    // so runs of separators add nothing: "Open in browser" gives open, in, browser.
    std::vector<std::string> words(1);
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            words.back().push_back(static_cast<char>(std::tolower(c)));
        } else if (!words.back().empty()) {
            words.emplace_back();
        }
    }
    if (words.back().empty())
        words.pop_back();
    return words;
}

} // namespace

std::string ButtonIcons::IconNameFor(std::string_view text) {
    // Symbol-font glyphs (Back, Forward, Refresh, Globe, Open in new window), written as UTF-8.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> glyphs{{
        {"\xee\x9c\xab", "go-previous-symbolic"},
        {"\xee\x9c\xaa", "go-next-symbolic"},
        {"\xee\x9c\xac", "view-refresh-symbolic"},
        {"\xee\x9d\xb4", "web-browser-symbolic"},
        {"\xee\xa2\xa7", "web-browser-symbolic"},
    }};
    for (auto const& [glyph, icon] : glyphs)
        if (text == glyph)
            return std::string(icon);

    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> keywords{{
        {"back", "go-previous-symbolic"},
        {"forward", "go-next-symbolic"},
        {"refresh", "view-refresh-symbolic"},
        {"reload", "view-refresh-symbolic"},
        {"browser", "web-browser-symbolic"},
    }};
    // Words must match whole and are tried in text order: "Feedback" finds nothing, while "Refresh
    // or go back" gives the refresh icon.
    for (auto const& word : LowercaseWords(text))
        for (auto const& [keyword, icon] : keywords)
            if (word == keyword)
                return std::string(icon);
    return {};
}

} // namespace Velt::Platform::Desktop
