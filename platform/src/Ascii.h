#pragma once

// Reading the plain-ASCII parts of markup and other text the platform is given: blanks, names
// compared without case, decimal numbers. Locale-free on purpose: a value in markup means the
// same on every machine.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Velt::Platform::Ascii {

constexpr bool IsBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline std::string_view TrimStart(std::string_view text) noexcept {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

inline std::string_view Trim(std::string_view text) noexcept {
    text = TrimStart(text);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

inline bool IsBlank(std::string_view text) noexcept {
    return TrimStart(text).empty();
}

inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// A decimal integer that fills the whole text, or nothing.
inline std::optional<std::int32_t> ReadInt32(std::string_view text) noexcept {
    std::int32_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

} // namespace Velt::Platform::Ascii
