// Addresses from outside: any text either becomes an address or is an argument error, and equality
// of two addresses is symmetric and agrees with their normalized forms.
#include "Check.h"
#include "Windows.Foundation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {
std::optional<Windows::Foundation::Uri> Parse(std::string_view text) {
    try {
        return Windows::Foundation::Uri(text);
    } catch (Windows::Foundation::ArgumentException const&) {
        return std::nullopt;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const input(reinterpret_cast<char const*>(data), size);
    auto const split = input.find('\n');
    auto const a = Parse(input.substr(0, split));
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
