// The app's string resources from outside: any bytes as "Strings/en-US/Resources.resw" either load
// or fail as the platform's error, and a loaded table answers every key, with the empty string for
// a key it does not hold. A well-formed file built from the input gives back, for each name, the
// value first stored under it.
//
// Input: when the first byte is even, the rest is the file as it stands; when it is odd, the rest
// is lines of name=value from which a well-formed file is written.
#include "Check.h"
#include "Velt.Platform.Host.h"
#include "Velt.Platform.PackageFiles.h"
#include "Windows.ApplicationModel.Resources.h"
#include "Windows.Foundation.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <typeinfo>

namespace {

using Fuzz::Check;

using Velt::Platform::PackageFiles;
using Windows::ApplicationModel::Resources::ResourceLoader;

constexpr char const* Path = "Strings/en-US/Resources.resw";

// Printable ASCII only, so that the file is well-formed whatever the input.
std::string Printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text)
        out.push_back(c >= 0x20 && c < 0x7f ? static_cast<char>(c)
                                            : static_cast<char>('a' + c % 26));
    return out;
}

std::string Escaped(std::string const& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

void LoadAsItStands(std::string_view bytes) {
    PackageFiles::Override(Path, std::string(bytes));
    try {
        ResourceLoader const loader;
        // Any key at all, the empty one included, gets an answer.
        for (auto const& key : {std::string(), std::string("AppDisplayName"),
                                std::string(bytes.substr(0, bytes.find('"')))})
            (void)loader.GetString(key);
    } catch (Windows::Foundation::Exception const& e) {
        Check(typeid(e) == typeid(Windows::Foundation::Exception));
        Check(std::string_view(e.what()).starts_with(Path));
    }
}

void LoadAWellFormedFile(std::string_view lines) {
    std::map<std::string, std::string> expected;
    std::string file = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n";
    while (!lines.empty()) {
        auto const end = lines.find('\n');
        auto const line = lines.substr(0, end);
        lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
        auto const equals = line.find('=');
        auto const name = Printable(line.substr(0, equals));
        auto const value =
            equals == std::string_view::npos ? std::string() : Printable(line.substr(equals + 1));
        file += "  <data name=\"" + Escaped(name) + "\" xml:space=\"preserve\">\n    <value>" +
                Escaped(value) + "</value>\n  </data>\n";
        if (!name.empty())
            expected.emplace(name, value);
    }
    file += "</root>\n";
    PackageFiles::Override(Path, file);
    ResourceLoader const loader;
    for (auto const& [name, value] : expected)
        Check(loader.GetString(name) == value);
    Check(loader.GetString("").empty());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The loader takes the first of the user's languages that has strings; the fuzzed file is
    // the default language's, so no other language may come first.
    unsetenv("LANGUAGE");
    setenv("LANG", "C", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string_view const rest(reinterpret_cast<char const*>(data) + 1, size - 1);
    if (data[0] & 1)
        LoadAWellFormedFile(rest);
    else
        LoadAsItStands(rest);
    PackageFiles::ClearOverrides();
    return 0;
}
