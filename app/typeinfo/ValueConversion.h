#pragma once

#include "Windows.Foundation.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <type_traits>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

// Turns whatever the framework hands a property (null, a Boolean, an enumeration, a number of any
// width, or text) into the Boolean or number the property stores. Text is read in the invariant
// format: '.' as the decimal point, ',' between groups of digits, '-' and '+' as signs, and
// "&h"/"&o" for hexadecimal and octal. A fraction goes to the nearest integer, a tie to the even
// neighbour. Text that is no number, and an object that is no value, are an invalid cast; a
// number outside the target's range is an overflow.
class ValueConversion final {
public:
    ValueConversion() = delete;

    // "True" and "False" in any letter case; any other number is true unless it is 0.
    static bool ToBoolean(std::shared_ptr<Windows::Foundation::IInspectable> const& value);
    // True is -1: every bit set.
    static std::int32_t ToInt32(std::shared_ptr<Windows::Foundation::IInspectable> const& value);

    // The same rules for any built-in arithmetic type.
    template <class T>
    static T To(std::shared_ptr<Windows::Foundation::IInspectable> const& value) {
        static_assert(std::is_arithmetic_v<T>);
        if constexpr (std::is_same_v<T, bool>) {
            return ToBoolean(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            double const number = ToDouble(value);
            // A double beyond the target's range has no value there; infinity is its nearest.
            if (number > static_cast<double>(std::numeric_limits<T>::max()))
                return std::numeric_limits<T>::infinity();
            if (number < static_cast<double>(std::numeric_limits<T>::lowest()))
                return -std::numeric_limits<T>::infinity();
            return static_cast<T>(number);
        } else if constexpr (std::is_signed_v<T>) {
            return static_cast<T>(
                ToSigned(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        } else {
            return static_cast<T>(ToUnsigned(value, std::numeric_limits<T>::max()));
        }
    }

    // Equal character for character once each is mapped to upper case, the same way whatever
    // the user's language (text that is no valid UTF-8 is compared byte for byte).
    static bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept;

    enum class ParseResult { Number, NotANumber, Overflow };

    // Reads text that is exactly an optional sign and the digits 0 to 9 as a 32-bit integer; no
    // white space, separators, decimal point, exponent or base prefix.
    static ParseResult ParseDecimalInt32(std::string_view text, std::int32_t& result) noexcept;

private:
    static std::int64_t ToSigned(std::shared_ptr<Windows::Foundation::IInspectable> const& value,
                                 std::int64_t min, std::int64_t max);
    static std::uint64_t ToUnsigned(std::shared_ptr<Windows::Foundation::IInspectable> const& value,
                                    std::uint64_t max);
    static double ToDouble(std::shared_ptr<Windows::Foundation::IInspectable> const& value);
};

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
