// Values handed to the page's Boolean and visibility properties: whatever the value, the
// conversion gives a Boolean or a 32-bit integer, or fails as an invalid cast or an overflow.
// Numbers convert by their value (a fraction to the nearest integer, a tie to the even one), and
// text that reads as a number converts as that number does.
//
// Input: the first byte's low three bits pick the kind of value, the rest is its bytes.
#include "Check.h"
#include "typeinfo/ValueConversion.h"

#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace {

using Fuzz::Check;

using Velt::Desktop::Velt_Desktop_XamlTypeInfo::ValueConversion;
using Windows::Foundation::box;
using Windows::Foundation::IInspectable;
using Windows::Foundation::InvalidCastException;
using Windows::Foundation::OverflowException;

enum class Failure { None, InvalidCast, Overflow };

template <class T> struct Outcome {
    T value{};
    Failure failure = Failure::None;
};

template <class T, class Convert> Outcome<T> Try(Convert convert) {
    try {
        return {convert(), Failure::None};
    } catch (InvalidCastException const&) {
        return {T{}, Failure::InvalidCast};
    } catch (OverflowException const&) {
        return {T{}, Failure::Overflow};
    }
}

Outcome<bool> ToBoolean(std::shared_ptr<IInspectable> const& value) {
    return Try<bool>([&] { return ValueConversion::ToBoolean(value); });
}
Outcome<std::int32_t> ToInt32(std::shared_ptr<IInspectable> const& value) {
    return Try<std::int32_t>([&] { return ValueConversion::ToInt32(value); });
}

template <class T> T Take(std::uint8_t const* data, std::size_t size) {
    T value{};
    std::memcpy(&value, data, std::min(size, sizeof value));
    return value;
}

// An integer of any width: its value, and true unless 0.
void CheckInteger(std::shared_ptr<IInspectable> const& value, long double number) {
    auto const b = ToBoolean(value);
    Check(b.failure == Failure::None && b.value == (number != 0));
    auto const i = ToInt32(value);
    if (number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max())
        Check(i.failure == Failure::None && i.value == number);
    else
        Check(i.failure == Failure::Overflow);
}

// A floating number: true unless 0 (so NaN is true); to the nearest integer, ties to even.
void CheckFloating(std::shared_ptr<IInspectable> const& value, double number) {
    auto const b = ToBoolean(value);
    Check(b.failure == Failure::None && b.value == (number != 0));
    auto const i = ToInt32(value);
    double const rounded = std::nearbyint(number);
    if (rounded >= -2147483648.0 && rounded <= 2147483647.0)
        Check(i.failure == Failure::None && i.value == static_cast<std::int32_t>(rounded));
    else
        Check(i.failure == Failure::Overflow);
}

// Text that reads as `number` (already rounded where it had a fraction).
void CheckNumberText(std::string const& text, double number, double rounded) {
    auto const value = box(text);
    auto const b = ToBoolean(value);
    Check(b.failure == Failure::None && b.value == (number != 0));
    auto const i = ToInt32(value);
    if (rounded >= -2147483648.0 && rounded <= 2147483647.0)
        Check(i.failure == Failure::None && i.value == static_cast<std::int32_t>(rounded));
    else
        Check(i.failure == Failure::Overflow);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::fesetround(FE_TONEAREST);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0)
        return 0;
    auto const kind = data[0] & 7;
    auto const* bytes = data + 1;
    auto const count = size - 1;

    switch (kind) {
    case 0: {
        // Any text: it converts or fails as an invalid cast or an overflow, and a text that is
        // a whole number for the integer property is a number for the Boolean one too.
        auto const text = box(std::string(reinterpret_cast<char const*>(bytes), count));
        auto const b = ToBoolean(text);
        auto const i = ToInt32(text);
        if (i.failure == Failure::None) {
            Check(b.failure == Failure::None);
            Check(i.value == 0 || b.value);
        }
        break;
    }
    case 1: {
        auto const number = Take<std::int64_t>(bytes, count);
        CheckInteger(box(number), static_cast<long double>(number));
        break;
    }
    case 2: {
        auto const number = Take<std::uint64_t>(bytes, count);
        CheckInteger(box(number), static_cast<long double>(number));
        break;
    }
    case 3: {
        auto const number = Take<double>(bytes, count);
        CheckFloating(box(number), number);
        // A float where the number has one (a conversion from beyond float's range has none).
        if (!std::isfinite(number) || std::fabs(number) <= std::numeric_limits<float>::max())
            CheckFloating(box(static_cast<float>(number)), static_cast<float>(number));
        break;
    }
    case 4: {
        // The narrow kinds, and the two non-numbers: a Boolean is -1 or 0, anything that is no
        // value at all is an invalid cast.
        auto const which = count > 0 ? bytes[0] % 10 : 0;
        auto const raw =
            Take<std::int64_t>(count > 0 ? bytes + 1 : bytes, count > 0 ? count - 1 : 0);
        switch (which) {
        case 0: {
            bool const flag = raw & 1;
            auto const b = ToBoolean(box(flag));
            Check(b.failure == Failure::None && b.value == flag);
            auto const i = ToInt32(box(flag));
            Check(i.failure == Failure::None && i.value == (flag ? -1 : 0));
            break;
        }
        case 1:
            CheckInteger(box(static_cast<std::int8_t>(raw)), static_cast<std::int8_t>(raw));
            break;
        case 2:
            CheckInteger(box(static_cast<std::uint8_t>(raw)), static_cast<std::uint8_t>(raw));
            break;
        case 3:
            CheckInteger(box(static_cast<std::int16_t>(raw)), static_cast<std::int16_t>(raw));
            break;
        case 4:
            CheckInteger(box(static_cast<std::uint16_t>(raw)), static_cast<std::uint16_t>(raw));
            break;
        case 5:
            CheckInteger(box(static_cast<std::int32_t>(raw)), static_cast<std::int32_t>(raw));
            break;
        case 6:
            CheckInteger(box(static_cast<std::uint32_t>(raw)), static_cast<std::uint32_t>(raw));
            break;
        case 7:
            CheckInteger(box(static_cast<Windows::UI::Xaml::Visibility>(raw)),
                         static_cast<std::int32_t>(raw));
            break;
        case 8: {
            auto const b = ToBoolean(nullptr);
            auto const i = ToInt32(nullptr);
            Check(b.failure == Failure::None && !b.value && i.failure == Failure::None &&
                  i.value == 0);
            break;
        }
        default: {
            auto const uri =
                Windows::Foundation::make<Windows::Foundation::Uri>("http://a.example/");
            Check(ToBoolean(uri).failure == Failure::InvalidCast &&
                  ToInt32(uri).failure == Failure::InvalidCast);
            break;
        }
        }
        break;
    }
    case 5: {
        // A whole number written out, with spaces around it and an optional plus sign.
        auto const number = Take<std::int64_t>(bytes, count);
        auto const style = count > 8 ? bytes[8] : 0;
        std::string text = std::to_string(number);
        if ((style & 1) && number >= 0)
            text = "+" + text;
        text = std::string(style >> 5, ' ') + text + std::string((style >> 2) & 7, ' ');
        CheckNumberText(text, static_cast<double>(number), static_cast<double>(number));
        break;
    }
    case 6: {
        // A whole number of 32 bits with a fraction of up to nine digits.
        auto const whole = Take<std::int32_t>(bytes, count);
        auto const fraction =
            count > 4 ? Take<std::uint32_t>(bytes + 4, count - 4) % 1000000000u : 0u;
        char text[64];
        std::snprintf(text, sizeof text, "%s%d.%09u",
                      whole == 0 && (count > 8 && (bytes[8] & 1)) ? "-" : "", whole, fraction);
        double const number = std::strtod(text, nullptr);
        CheckNumberText(text, number, std::nearbyint(number));
        break;
    }
    default: {
        // Hexadecimal and octal after an ampersand: the bits they spell, which must fit.
        auto const number = Take<std::uint32_t>(bytes, count);
        bool const octal = count > 4 && (bytes[4] & 1);
        char text[32];
        std::snprintf(text, sizeof text, octal ? "&O%o" : "&h%X", number);
        auto const i = ToInt32(box(std::string(text)));
        if (number <= 0x7fffffffu)
            Check(i.failure == Failure::None && i.value == static_cast<std::int32_t>(number));
        else
            Check(i.failure == Failure::Overflow);
        auto const b = ToBoolean(box(std::string(text)));
        Check(b.failure == Failure::None && b.value == (number != 0));
        break;
    }
    }
    return 0;
}
