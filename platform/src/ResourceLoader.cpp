/*
 * Loads the string table for the user's language from the package files and looks strings up in
 * it. The constructor tries the languages from LANGUAGE, then LANG, then the default, and reads
 * the first Resources.resw it finds. Later languages are not consulted, so a string missing from
 * that file is not looked for elsewhere; GetString gives an empty string for it.
 */
#include "Velt.Platform.Host.h"
#include "Velt.Platform.PackageFiles.h"
#include "Windows.ApplicationModel.Resources.h"
#include "Windows.Foundation.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <vector>

namespace Windows::ApplicationModel::Resources {

namespace {

constexpr char const* DefaultLanguage = "en-US";

// "de_DE.UTF-8@euro" becomes "de-DE"; the C locale names no language.
std::string LanguageTag(std::string_view locale) {
    // Without a suffix, find_first_of gives npos and substr keeps the whole text.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return {};
    std::string tag(locale);
    for (auto& c : tag)
        if (c == '_')
            c = '-';
    return tag;
}

// The user's languages in order of preference, then the default.
std::vector<std::string> Languages() {
    std::vector<std::string> languages;
    if (char const* list = std::getenv("LANGUAGE")) {
        std::string_view rest = list;
        // "de_AT::de" gives "de-AT" and then "de"; the empty part between the colons is skipped.
        while (!rest.empty()) {
            auto const end = rest.find(':');
            if (auto tag = LanguageTag(rest.substr(0, end)); !tag.empty())
                languages.push_back(std::move(tag));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
    if (char const* lang = std::getenv("LANG"))
        if (auto tag = LanguageTag(lang); !tag.empty())
            languages.push_back(std::move(tag));
    languages.emplace_back(DefaultLanguage);
    return languages;
}

std::map<std::string, std::string> Read(std::string const& path, std::string_view contents) {
    pugi::xml_document document;
    // A value may be nothing but white space, and is then kept as it is.
    auto const parsed = document.load_buffer(contents.data(), contents.size(),
                                             pugi::parse_default | pugi::parse_ws_pcdata_single);
    // A malformed file ends the constructor with an exception; the next language is not tried.
    if (!parsed)
        throw Windows::Foundation::Exception(path +
                                             ": malformed resources: " + parsed.description());
    std::map<std::string, std::string> strings;
    for (auto data : document.child("root").children("data")) {
        std::string name = data.attribute("name").value();
        // Entries without a name are skipped, and emplace keeps the first of two entries with the
        // same name.
        if (!name.empty())
            strings.emplace(std::move(name), data.child("value").text().get());
    }
    return strings;
}

} // namespace

ResourceLoader::ResourceLoader() {
    for (auto const& language : Languages()) {
        auto const path = "Strings/" + language + "/Resources.resw";
        if (auto contents = Velt::Platform::PackageFiles::Find(path)) {
            _strings =
                std::make_shared<std::map<std::string, std::string> const>(Read(path, *contents));
            return;
        }
    }
    // GetString uses _strings without a null test, so an empty table is needed even when no file
    // was found.
    _strings = std::make_shared<std::map<std::string, std::string> const>();
}

std::string ResourceLoader::GetString(std::string const& resource) const {
    auto const it = _strings->find(resource);
    return it == _strings->end() ? std::string() : it->second;
}

} // namespace Windows::ApplicationModel::Resources
