// Enumeration text from markup: any text either becomes a boxed 32-bit integer or is an argument
// error carrying the whole text and the type's name. The text is read part by part between
// commas, so the whole is the bitwise OR of its parts and fails exactly when one of them does;
// white space around a part does not count; a name added is found exactly as it was added, and a
// decimal number that is no name is itself. Ignoring letter case never makes two texts equal that
// differ in a byte that is no part of a valid character.
//
// Input: the first byte's low three bits say how many lines follow that name further values of
// the type (added after a fixed set); the rest is the text.
#include "Check.h"
#include "typeinfo/ValueConversion.h"
#include "typeinfo/XamlTypeInfoProvider.h"
#include "typeinfo/XamlUserType.h"

#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.h"

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cuchar>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using Fuzz::Check;

using Velt::Desktop::Velt_Desktop_XamlTypeInfo::ValueConversion;
using Velt::Desktop::Velt_Desktop_XamlTypeInfo::XamlTypeInfoProvider;
using Velt::Desktop::Velt_Desktop_XamlTypeInfo::XamlUserType;
using Windows::Foundation::ArgumentException;
using Windows::Foundation::box;
using Windows::Foundation::DuplicateKeyException;
using Windows::Foundation::IInspectable;

enum class Flags : std::int32_t {};

constexpr char const* TypeName = "Velt.Fuzz.Flags";

struct Outcome {
    std::optional<std::int32_t> value; // none: the argument error
    friend bool operator==(Outcome const&, Outcome const&) = default;
};

Outcome Read(XamlUserType& type, std::string const& text) {
    try {
        auto const result = type.CreateFromString(text);
        auto const value = Windows::Foundation::try_unbox<std::int32_t>(result);
        Check(value.has_value());
        return {value};
    } catch (DuplicateKeyException const&) {
        std::abort();
    } catch (ArgumentException const& e) {
        Check(typeid(e) == typeid(ArgumentException));
        Check(e.Message() == text && e.ParamName() == std::string(TypeName));
        return {};
    }
}

std::vector<std::string> SplitAtCommas(std::string const& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto const comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

// A name that no white space rule could trim and no comma could split.
bool IsPlainName(std::string const& name) {
    auto const plain = [](unsigned char c) { return c > 0x20 && c < 0x7f; };
    return !name.empty() && plain(name.front()) && plain(name.back()) &&
           name.find(',') == std::string::npos;
}

// A text as the C library's UTF-8 decoder reads it: -1 for each valid character, and each byte
// that starts none as itself. Two texts equal ignoring case must read the same.
std::vector<int> InvalidBytes(std::string_view text) {
    std::vector<int> read;
    std::mbstate_t state{};
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        auto const length = std::mbrtoc32(&c, text.data() + i, text.size() - i, &state);
        if (length <= 4 && c <= 0x10FFFF) {
            read.push_back(-1);
            i += length == 0 ? 1 : length;
        } else {
            read.push_back(static_cast<unsigned char>(text[i]));
            state = {};
            ++i;
        }
    }
    return read;
}

void CheckCaseKeepsInvalidBytes(std::string_view a, std::string_view b) {
    if (ValueConversion::EqualsIgnoringCase(a, b))
        Check(InvalidBytes(a) == InvalidBytes(b));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reference decoder reads UTF-8 whatever the environment says.
    uselocale(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string_view input(reinterpret_cast<char const*>(data) + 1, size - 1);
    auto const extraNames = static_cast<int>(data[0] & 7);

    auto const provider = Windows::Foundation::make<XamlTypeInfoProvider>();
    XamlUserType type(provider, TypeName, Windows::Foundation::TypeOf<Flags>(), nullptr);

    // The names every input sees: bits, a name that looks like a number, names that differ only
    // in case, one with a space in front, and stored values of every kind, two of which have no
    // 32-bit value.
    std::vector<std::pair<std::string, std::shared_ptr<IInspectable>>> const fixed = {
        {"A", box(std::int32_t{1})},
        {"B", box(std::int64_t{2})},
        {"C", box(std::uint8_t{4})},
        {"3", box(std::int32_t{16})},
        {"Aa", box(std::int32_t{32})},
        {"AA", box(std::int32_t{64})},
        {" A", box(std::int32_t{128})},
        {"None", nullptr},
        {"Collapsed", box(Windows::UI::Xaml::Visibility::Collapsed)},
        {"Text", box(std::string("256"))},
        {"Half", box(0.5)},
        {"Huge", box(std::int64_t{1} << 40)},
    };
    std::set<std::string> names;
    std::vector<std::pair<std::string, std::int32_t>> plain;
    for (auto const& [name, value] : fixed) {
        type.AddEnumValue(name, value);
        names.insert(name);
    }
    for (auto const& [name, value] :
         std::initializer_list<std::pair<char const*, std::int32_t>>{{"A", 1},
                                                                     {"B", 2},
                                                                     {"C", 4},
                                                                     {"3", 16},
                                                                     {"Aa", 32},
                                                                     {"AA", 64},
                                                                     {"None", 0},
                                                                     {"Collapsed", 1},
                                                                     {"Text", 256}})
        plain.emplace_back(name, value);

    for (int i = 0; i < extraNames; ++i) {
        auto const end = input.find('\n');
        std::string name(input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        std::int32_t const value = std::int32_t{1} << (9 + i);
        try {
            type.AddEnumValue(name, box(value));
        } catch (DuplicateKeyException const&) {
            // The first value stays.
            Check(names.contains(name));
            continue;
        }
        Check(names.insert(name).second);
        if (IsPlainName(name))
            plain.emplace_back(name, value);
    }

    std::string const text(input);
    auto const whole = Read(type, text);

    // The whole is the OR of its parts, and fails when any part does.
    auto const parts = SplitAtCommas(text);
    if (parts.size() > 1) {
        Outcome combined{std::int32_t{0}};
        for (auto const& part : parts) {
            auto const one = Read(type, part);
            if (!one.value) {
                combined = {};
                break;
            }
            *combined.value |= *one.value;
        }
        Check(whole == combined);
    } else {
        // White space around a part is not part of it.
        Check(Read(type, " \t" + text + "\r\n ") == whole);
    }

    for (auto const& [name, value] : plain)
        Check(Read(type, name) == Outcome{value});

    for (auto const& name : names)
        for (auto const& part : parts)
            CheckCaseKeepsInvalidBytes(name, part);

    // A decimal number that is not a name stands for itself.
    std::int32_t number = 0;
    std::memcpy(&number, data, std::min(size, sizeof number));
    if (auto const decimal = std::to_string(number); !names.contains(decimal))
        Check(Read(type, decimal) == Outcome{number});
    return 0;
}
