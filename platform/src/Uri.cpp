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

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The characters that RFC 3986 allows somewhere in an address, the percent sign apart.
bool IsAllowed(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("-._~:/?#[]@!$&'()*+,;=").find(static_cast<char>(c)) !=
           std::string_view::npos;
}

bool IsSchemeChar(char c, bool first) {
    bool const letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

void AppendEncoded(std::string& out, unsigned char c) {
    constexpr char digits[] = "0123456789ABCDEF";
    out += '%';
    out += digits[c >> 4];
    out += digits[c & 0xF];
}

// Browsers show, and report, addresses that a strict RFC 3986 parser refuses: "?ids[]=1",
// "?family=Roboto|Open+Sans", "?j={"a":1}", a stray "%", a second "#" in the fragment. They
// percent-encode such characters when they send the address, and so does this before parsing, so
// that every address a browser engine reports as shown is an address here too. The authority is
// left as it is (a host with a space in it is still no address), but for a stray "%" in its user
// information; "[" and "]" stay where they may stand, around an IP literal host.
std::string EncodeForParsing(std::string_view text) {
    auto const colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !IsSchemeChar(text[0], true))
        return std::string(text);
    for (std::size_t i = 1; i < colon; ++i)
        if (!IsSchemeChar(text[i], false))
            return std::string(text);

    std::string out(text.substr(0, colon + 1));
    out.reserve(text.size() + 16);
    std::size_t i = colon + 1;
    auto const strayPercent = [&](std::size_t at) {
        return text[at] == '%' &&
               (at + 2 >= text.size() || !IsHex(text[at + 1]) || !IsHex(text[at + 2]));
    };
    if (text.substr(i, 2) == "//") {
        auto const end = std::min(text.find_first_of("/?#", i + 2), text.size());
        auto const at = text.rfind('@', end - 1);
        auto const userEnd = at != std::string_view::npos && at >= i + 2 ? at : i + 2;
        for (; i < end; ++i) {
            if (i < userEnd && strayPercent(i))
                out += "%25";
            else
                out += text[i];
        }
    }
    bool inFragment = false;
    for (; i < text.size(); ++i) {
        auto const c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (strayPercent(i))
                out += "%25";
            else
                out += '%';
        } else if (c == '#' && !inFragment) {
            inFragment = true;
            out += '#';
        } else if (!IsAllowed(c) || c == '[' || c == ']' || c == '#') {
            AppendEncoded(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

[[noreturn]] void Invalid(std::string_view text) {
    throw ArgumentException("Invalid URI: '" + std::string(text) + "' is not an absolute address.",
                            "uri");
}

} // namespace

Uri::Uri(std::string_view text) : _rawUri(text) {
    // uriparser reads up to a terminator; an embedded NUL would silently cut the address short.
    if (text.empty() || text.find('\0') != std::string_view::npos)
        Invalid(text);

    // The parsed ranges point into this text until the normalized form is made.
    auto const encoded = EncodeForParsing(text);
    ParsedUri parsed;
    char const* errorPos = nullptr;
    if (uriParseSingleUriExA(&parsed.uri, encoded.data(), encoded.data() + encoded.size(),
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
