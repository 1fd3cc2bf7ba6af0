#include "Windows.Foundation.h"

#include <uriparser/Uri.h>

#include <algorithm>
#include <charconv>

namespace Windows::Foundation {

namespace {

std::string Range(UriTextRangeA const& range) {
    if (!range.first || !range.afterLast)
        return {};
    return std::string(range.first, range.afterLast);
}

// Owns a parsed uriparser structure for the length of one constructor call.
struct ParsedUri {
    UriUriA uri{};
    bool parsed = false;
    ~ParsedUri() {
        if (parsed)
            uriFreeUriMembersA(&uri);
    }
};

[[noreturn]] void Invalid(std::string_view text) {
    throw ArgumentException("Invalid URI: '" + std::string(text) + "' is not an absolute address.",
                            "uri");
}

} // namespace

Uri::Uri(std::string_view text) : _rawUri(text) {
    // uriparser reads up to a terminator; an embedded NUL would silently cut the address short.
    if (text.empty() || text.find('\0') != std::string_view::npos)
        Invalid(text);

    ParsedUri parsed;
    char const* errorPos = nullptr;
    if (uriParseSingleUriExA(&parsed.uri, _rawUri.data(), _rawUri.data() + _rawUri.size(),
                             &errorPos) != URI_SUCCESS)
        Invalid(text);
    parsed.parsed = true;
    if (!parsed.uri.scheme.first)
        Invalid(text);

    if (uriNormalizeSyntaxA(&parsed.uri) != URI_SUCCESS)
        Invalid(text);

    _schemeName = Range(parsed.uri.scheme);
    _host = Range(parsed.uri.hostText);
    _query = Range(parsed.uri.query);
    _fragment = Range(parsed.uri.fragment);
    auto const port = Range(parsed.uri.portText);
    if (!port.empty()) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (ec != std::errc() || end != port.data() + port.size() || value > 65535)
            Invalid(text);
        _port = static_cast<std::uint16_t>(value);
    }

    int length = 0;
    if (uriToStringCharsRequiredA(&parsed.uri, &length) != URI_SUCCESS)
        Invalid(text);
    std::string normalized(static_cast<std::size_t>(length) + 1, '\0');
    if (uriToStringA(normalized.data(), &parsed.uri, length + 1, nullptr) != URI_SUCCESS)
        Invalid(text);
    normalized.resize(static_cast<std::size_t>(length));

    // An address with an authority and no path has the root as its path: "http://a.example" and
    // "http://a.example/" are the same page.
    bool const hasAuthority = parsed.uri.hostText.first != nullptr;
    if (hasAuthority && !parsed.uri.pathHead && !parsed.uri.absolutePath) {
        auto const authorityEnd =
            normalized.find_first_of("?#", _schemeName.size() + 3); // after "scheme://"
        normalized.insert(authorityEnd == std::string::npos ? normalized.size() : authorityEnd, 1,
                          '/');
    }
    // Removing dot segments can leave a path that starts with "//" in an address without an
    // authority ("x:/..//a" becomes "x://a"), which would read back as a host. Keep such a path a
    // path, as RFC 3986 does, by starting it with "/.".
    if (!hasAuthority && normalized.compare(_schemeName.size() + 1, 2, "//") == 0)
        normalized = normalized.substr(0, _schemeName.size() + 1) + "/." +
                     normalized.substr(_schemeName.size() + 1);
    _absoluteUri = std::move(normalized);

    // The path as it stands in the normalized address.
    auto const pathStart =
        hasAuthority ? _absoluteUri.find('/', _schemeName.size() + 3) : _schemeName.size() + 1;
    if (pathStart != std::string::npos && pathStart <= _absoluteUri.size()) {
        auto const pathEnd = _absoluteUri.find_first_of("?#", pathStart);
        _path = _absoluteUri.substr(pathStart, pathEnd == std::string::npos ? std::string::npos
                                                                            : pathEnd - pathStart);
    }
}

} // namespace Windows::Foundation
