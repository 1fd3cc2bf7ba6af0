// Addresses from outside: any text either becomes an address or is an argument error, equality of
// two addresses is symmetric and agrees with their normalized forms, and whatever a browser engine
// may report as the address shown (a scheme and a host, then any bytes) is always an address.
#include "Check.h"
#include "Windows.Foundation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {
std::optional<Windows::Foundation::Uri> Parse(std::string_view text) {
    try {
        return Windows::Foundation::Uri(text);
    } catch (Windows::Foundation::ArgumentException const&) {
        return std::nullopt;
    }
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Only characters RFC 3986 allows, and each "%" the start of an escape.
bool IsStrict(std::string_view text) {
    constexpr std::string_view allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789-._~:/?#[]@!$&'()*+,;=";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2]))
                return false;
        } else if (allowed.find(text[i]) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// The rest of the input after what a browser engine puts first: its bytes but NUL, which no
// address holds.
void CheckReported(std::string_view input) {
    constexpr std::string_view starts[] = {"http://site.example/", "https://[::1]:8080/",
                                           "http://user@site.example/a?", "mailto:someone",
                                           "http://site.example/#"};
    if (input.empty())
        return;
    std::string text(starts[static_cast<unsigned char>(input[0]) % std::size(starts)]);
    for (char c : input.substr(1))
        if (c != '\0')
            text += c;
    auto const reported = Parse(text);
    Fuzz::Check(reported.has_value());
    Fuzz::Check(IsStrict(reported->AbsoluteUri()));
    auto const again = Parse(reported->AbsoluteUri());
    Fuzz::Check(again && *again == *reported && again->AbsoluteUri() == reported->AbsoluteUri());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const input(reinterpret_cast<char const*>(data), size);
    CheckReported(input);
    auto const split = input.find('\n');
    auto const a = Parse(input.substr(0, split));
    if (a)
        Fuzz::Check(IsStrict(a->AbsoluteUri()));
    if (split == std::string_view::npos || !a)
        return 0;
    auto const b = Parse(input.substr(split + 1));
    if (!b)
        return 0;
    Fuzz::Check((*a == *b) == (*b == *a) && (*a == *b) == (a->AbsoluteUri() == b->AbsoluteUri()));
    // The normalized form is itself an address that stands for the same thing.
    auto const again = Parse(a->AbsoluteUri());
    Fuzz::Check(again && *again == *a);
    return 0;
}
