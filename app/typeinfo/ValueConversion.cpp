/*
 * Converts a boxed value to a Boolean, an integer or a double, and parses and compares text
 * independently of the user's locale. Each conversion answers null first, then unboxes through
 * ScalarOf and branches on the kind of scalar. Text is tried as a base-prefixed number and then
 * through ReadDecimal, whose exact form keeps large integers out of floating point, where digits
 * would be lost. For integer targets the last step is a range check, so the helpers either return
 * a value that fits or throw. The only state kept between calls is the locale that InvariantLocale
 * makes once.
 */
#include "typeinfo/ValueConversion.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cwctype>
#include <optional>
#include <string>
#include <variant>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

using Windows::Foundation::IInspectable;
using Windows::Foundation::InvalidCastException;
using Windows::Foundation::IPropertyValue;
using Windows::Foundation::OverflowException;
using Windows::Foundation::Scalar;
using Windows::Foundation::try_as;

namespace {

constexpr std::uint64_t UInt64Max = std::numeric_limits<std::uint64_t>::max();

bool IsNumberSpace(char c) noexcept {
    // The range runs from tab to carriage return, so it takes in line feed, vertical tab and form
    // feed as well. Spaces outside ASCII do not count.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

char ToUpperAscii(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

int HexDigitValue(char c) noexcept {
    if (IsDigit(c))
        return c - '0';
    char const upper = ToUpperAscii(c);
    if (upper >= 'A' && upper <= 'F')
        return upper - 'A' + 10;
    // -1 marks a character that is no digit in either base. Octal uses this function too, so its
    // caller still has to refuse 8 to F.
    return -1;
}

// After leading spaces, "&h" or "&o" (either case) and at least one digit of that base, and
// nothing after them: the 64 bits those digits spell. Nothing when the text does not start with
// an ampersand; an ampersand that starts no such number makes the text no number.
std::optional<std::uint64_t> ReadBasePrefixed(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size() || text[i] != '&')
        return std::nullopt;
    ++i;
    // At least two characters must follow the ampersand, the base letter and one digit, so "&h"
    // alone is refused here and the read of the base letter stays in bounds.
    if (i + 1 >= text.size())
        throw InvalidCastException();
    char const base = ToUpperAscii(text[i++]);
    // The shift is the number of bits per digit, and 1 << shift is the base: 16 for H, 8 for O.
    // Zero stands for an unknown letter.
    int const shift = base == 'H' ? 4 : base == 'O' ? 3 : 0;
    if (shift == 0)
        throw InvalidCastException();
    std::uint64_t result = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        int const digit = HexDigitValue(text[i]);
        if (digit < 0 || digit >= (1 << shift))
            throw InvalidCastException();
        // Tests whether the coming shift would push set bits out at the top. Leading zeros never
        // trip it, however many there are. The error waits until the loop ends, so that a bad
        // digit further on is reported as an invalid cast and not as an overflow.
        if (result > (UInt64Max >> shift))
            overflow = true;
        result = (result << shift) | static_cast<std::uint64_t>(digit);
    }
    if (overflow)
        throw OverflowException();
    return result;
}

// Text read as a decimal number: exactly, as sign and magnitude, when it is a whole number that
// fits 64 bits; otherwise as the nearest double.
struct TextNumber {
    // When this is false, magnitude stays 0 and only value counts; when it is true, value holds
    // the same number, rounded to a double if need be.
    bool exact = false;
    bool negative = false;
    std::uint64_t magnitude = 0;
    double value = 0;
};

// White space around it, a leading sign, digits with ',' between groups, a '.' and a fraction,
// an exponent. Nothing when the text is not of that form.
std::optional<TextNumber> ReadDecimal(std::string_view text) {
    std::size_t i = 0;
    std::size_t end = text.size();
    while (i < end && IsNumberSpace(text[i]))
        ++i;
    while (end > i && IsNumberSpace(text[end - 1]))
        --end;

    TextNumber number;
    // The sign has to touch the number: "- 5" finds no digit after the sign and is refused.
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        number.negative = text[i] == '-';
        ++i;
    }
    std::string integral;
    for (; i < end; ++i) {
        if (IsDigit(text[i]))
            integral += text[i];
        else if (text[i] != ',' || integral.empty())
            break;
    }
    std::string fraction;
    if (i < end && text[i] == '.') {
        for (++i; i < end && IsDigit(text[i]); ++i)
            fraction += text[i];
    }
    // One side of the point is enough, so "7." and ".5" are numbers, but "." and empty text are
    // not.
    if (integral.empty() && fraction.empty())
        return std::nullopt;

    bool exponentNegative = false;
    std::string exponent;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        for (; i < end && IsDigit(text[i]); ++i)
            exponent += text[i];
        if (exponent.empty())
            return std::nullopt;
    }
    if (i != end)
        return std::nullopt;

    // A fraction of zeros still leaves a whole number, so "5.00" is exact. An exponent rules the
    // exact form out, so "1e3" is read as the double 1000.
    if (exponent.empty() && fraction.find_first_not_of('0') == std::string::npos) {
        std::uint64_t magnitude = 0;
        bool fits = true;
        for (char c : integral) {
            auto const digit = static_cast<std::uint64_t>(c - '0');
            // Checks before multiplying, since unsigned arithmetic would wrap silently. With
            // 1844674407370955161 read so far, a final 5 just reaches the 64-bit maximum, while a
            // final 6 lowers the bound to 1844674407370955160 and does not fit; such a number goes
            // on to the double path.
            if (magnitude > (UInt64Max - digit) / 10) {
                fits = false;
                break;
            }
            magnitude = magnitude * 10 + digit;
        }
        if (fits) {
            number.exact = true;
            number.magnitude = magnitude;
            number.value =
                number.negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
            return number;
        }
    }

    // Rebuilt without commas, sign or white space, in the form std::from_chars accepts; it ignores
    // the locale, so '.' is the decimal point everywhere. "1,234.5e2" becomes "1234.5e2".
    std::string canonical = (integral.empty() ? std::string("0") : integral) + "." + fraction;
    if (!exponent.empty())
        canonical += std::string(exponentNegative ? "e-" : "e") + exponent;
    double magnitude = 0;
    auto const [ptr, error] =
        std::from_chars(canonical.data(), canonical.data() + canonical.size(), magnitude);
    (void)ptr;
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: which one depends on where the first significant
        // digit sits once the exponent is applied.
        std::int64_t order = 0;
        // order places the first significant digit relative to the decimal point: "1e400" gives 1
        // + 400 = 401 and becomes infinity, "0.001e-400" gives -2 - 400 = -402 and becomes 0.
        auto const firstIntegral = integral.find_first_not_of('0');
        auto const firstFraction = fraction.find_first_not_of('0');
        if (firstIntegral != std::string::npos)
            order = static_cast<std::int64_t>(integral.size() - firstIntegral);
        else if (firstFraction != std::string::npos)
            order = -static_cast<std::int64_t>(firstFraction);
        std::int64_t shift = 0;
        for (char c : exponent) {
            shift = shift * 10 + (c - '0');
            // Stopping here keeps a very long exponent from overflowing shift.
            if (shift > 100000)
                break;
        }
        order += exponentNegative ? -shift : shift;
        magnitude = order > 0 ? HUGE_VAL : 0.0;
    }
    number.value = number.negative ? -magnitude : magnitude;
    return number;
}

// Built on floor, so it works the same way below zero: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
// A NaN or an infinity fails both comparisons and comes out as NaN or infinity, which the range
// checks of the callers then refuse.
double RoundHalfToEven(double value) {
    double const floor = std::floor(value);
    double const rest = value - floor;
    if (rest > 0.5)
        return floor + 1;
    if (rest < 0.5)
        return floor;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

// Callers deal with null first, because null converts to false or 0, whereas an object that is no
// property value is an error.
Scalar ScalarOf(std::shared_ptr<IInspectable> const& value) {
    auto const boxed = try_as<IPropertyValue>(value);
    if (!boxed)
        throw InvalidCastException();
    return boxed->GetScalar();
}

std::int64_t SignedFromSigned(std::int64_t value, std::int64_t min, std::int64_t max) {
    if (value < min || value > max)
        throw OverflowException();
    return value;
}

// max must not be negative. Comparing as unsigned catches values above the signed 64-bit range
// before the cast could change them.
std::int64_t SignedFromUnsigned(std::uint64_t value, std::int64_t max) {
    if (value > static_cast<std::uint64_t>(max))
        throw OverflowException();
    return static_cast<std::int64_t>(value);
}

// min is -2^(n-1) for an n-bit type, so -min is the first double past the range, exactly.
std::int64_t SignedFromDouble(double value, std::int64_t min) {
    double const rounded = RoundHalfToEven(value);
    double const limit = -static_cast<double>(min);
    // The range is tested after rounding: for 32 bits, 2147483647.5 rounds to 2147483648 and
    // overflows, while -2147483648.5 rounds to -2147483648 and fits. The negated form also refuses
    // NaN, for which every comparison is false.
    if (!(rounded >= -limit && rounded < limit))
        throw OverflowException();
    return static_cast<std::int64_t>(rounded);
}

std::uint64_t UnsignedFromSigned(std::int64_t value, std::uint64_t max) {
    // The sign is tested first; cast to unsigned, -1 would be the largest value and would pass
    // when max is the 64-bit maximum.
    if (value < 0 || static_cast<std::uint64_t>(value) > max)
        throw OverflowException();
    return static_cast<std::uint64_t>(value);
}

std::uint64_t UnsignedFromUnsigned(std::uint64_t value, std::uint64_t max) {
    if (value > max)
        throw OverflowException();
    return value;
}

// max is 2^n - 1 for an n-bit type; as a double it rounds to 2^n for n = 64, and adding one
// keeps it there, so the limit is the first double past the range in every width.
std::uint64_t UnsignedFromDouble(double value, std::uint64_t max) {
    double const rounded = RoundHalfToEven(value);
    double const limit = static_cast<double>(max) + 1.0;
    // A small negative number can still pass, since -0.5 rounds to 0. For 8 bits the limit is 256,
    // so 255.4 gives 255 and 255.5 overflows.
    if (!(rounded >= 0 && rounded < limit))
        throw OverflowException();
    return static_cast<std::uint64_t>(rounded);
}

TextNumber ReadNumberOrFail(std::string const& text) {
    auto number = ReadDecimal(text);
    if (!number)
        throw InvalidCastException();
    return *number;
}

} // namespace

bool ValueConversion::ToBoolean(std::shared_ptr<IInspectable> const& value) {
    if (!value)
        return false;
    auto const scalar = ScalarOf(value);
    if (auto const* b = std::get_if<bool>(&scalar))
        return *b;
    if (auto const* i = std::get_if<std::int64_t>(&scalar))
        return *i != 0;
    if (auto const* u = std::get_if<std::uint64_t>(&scalar))
        return *u != 0;
    // No rounding takes place here, so 0.4 is true although it converts to the integer 0.
    if (auto const* d = std::get_if<double>(&scalar))
        return *d != 0;
    if (auto const* text = std::get_if<std::string>(&scalar)) {
        // The two words come before the number readers, which would throw for them.
        if (ValueConversion::EqualsIgnoringCase(*text, "True"))
            return true;
        if (ValueConversion::EqualsIgnoringCase(*text, "False"))
            return false;
        if (auto const bits = ReadBasePrefixed(*text))
            return *bits != 0;
        auto const number = ReadNumberOrFail(*text);
        return number.exact ? number.magnitude != 0 : number.value != 0;
    }
    // Reached when the scalar holds none of the kinds tested above.
    throw InvalidCastException();
}

std::int32_t ValueConversion::ToInt32(std::shared_ptr<IInspectable> const& value) {
    return To<std::int32_t>(value);
}

std::int64_t ValueConversion::ToSigned(std::shared_ptr<IInspectable> const& value, std::int64_t min,
                                       std::int64_t max) {
    if (!value)
        return 0;
    auto const scalar = ScalarOf(value);
    // -1 is returned without a range check, as it fits every signed width.
    if (auto const* b = std::get_if<bool>(&scalar))
        return *b ? -1 : 0;
    if (auto const* i = std::get_if<std::int64_t>(&scalar))
        return SignedFromSigned(*i, min, max);
    if (auto const* u = std::get_if<std::uint64_t>(&scalar))
        return SignedFromUnsigned(*u, max);
    if (auto const* d = std::get_if<double>(&scalar))
        return SignedFromDouble(*d, min);
    if (auto const* text = std::get_if<std::string>(&scalar)) {
        if (auto const bits = ReadBasePrefixed(*text))
            return SignedFromSigned(static_cast<std::int64_t>(*bits), min, max);
        // The prefixed bits above are taken as a signed 64-bit number before the range check, so
        // sixteen F digits give -1 for any width, but "&hFFFFFFFF" is 4294967295 and overflows a
        // 32-bit target.
        auto const number = ReadNumberOrFail(*text);
        if (!number.exact)
            return SignedFromDouble(number.value, min);
        if (!number.negative)
            return SignedFromUnsigned(number.magnitude, max);
        // The magnitude of min is one more than max's.
        if (number.magnitude > static_cast<std::uint64_t>(max) + 1)
            throw OverflowException();
        // Subtracting 1 before the cast and again after the negation reaches the minimum without
        // passing through its positive counterpart, which has no signed form. For -2^63 the
        // magnitude less 1 is 2^63 - 1, which fits; negated and less 1 it is -2^63.
        return number.magnitude == 0 ? 0 : -static_cast<std::int64_t>(number.magnitude - 1) - 1;
    }
    throw InvalidCastException();
}

std::uint64_t ValueConversion::ToUnsigned(std::shared_ptr<IInspectable> const& value,
                                          std::uint64_t max) {
    if (!value)
        return 0;
    auto const scalar = ScalarOf(value);
    // True sets every bit of the target, matching the -1 of the signed conversions: 255 for 8
    // bits.
    if (auto const* b = std::get_if<bool>(&scalar))
        return *b ? max : 0;
    if (auto const* i = std::get_if<std::int64_t>(&scalar))
        return UnsignedFromSigned(*i, max);
    if (auto const* u = std::get_if<std::uint64_t>(&scalar))
        return UnsignedFromUnsigned(*u, max);
    if (auto const* d = std::get_if<double>(&scalar))
        return UnsignedFromDouble(*d, max);
    if (auto const* text = std::get_if<std::string>(&scalar)) {
        if (auto const bits = ReadBasePrefixed(*text))
            return UnsignedFromUnsigned(*bits, max);
        auto const number = ReadNumberOrFail(*text);
        if (!number.exact)
            return UnsignedFromDouble(number.value, max);
        // "-0" is accepted as 0; any other negative whole number is out of range.
        if (number.negative && number.magnitude != 0)
            throw OverflowException();
        return UnsignedFromUnsigned(number.magnitude, max);
    }
    throw InvalidCastException();
}

double ValueConversion::ToDouble(std::shared_ptr<IInspectable> const& value) {
    if (!value)
        return 0;
    auto const scalar = ScalarOf(value);
    if (auto const* b = std::get_if<bool>(&scalar))
        return *b ? -1.0 : 0.0;
    if (auto const* i = std::get_if<std::int64_t>(&scalar))
        return static_cast<double>(*i);
    if (auto const* u = std::get_if<std::uint64_t>(&scalar))
        return static_cast<double>(*u);
    if (auto const* d = std::get_if<double>(&scalar))
        return *d;
    if (auto const* text = std::get_if<std::string>(&scalar)) {
        // The bits are read as signed, as in ToSigned, so sixteen F digits give -1.0 and not about
        // 1.8e19.
        if (auto const bits = ReadBasePrefixed(*text))
            return static_cast<double>(static_cast<std::int64_t>(*bits));
        return ReadNumberOrFail(*text).value;
    }
    throw InvalidCastException();
}

// Reports failure by its return value instead of throwing, and writes result only when it returns
// Number.
ValueConversion::ParseResult ValueConversion::ParseDecimalInt32(std::string_view text,
                                                                std::int32_t& result) noexcept {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return ParseResult::NotANumber;
    std::int64_t magnitude = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return ParseResult::NotANumber;
        // After an overflow the digits are still checked but no longer added up, so "99999999999x"
        // is NotANumber rather than Overflow, and magnitude cannot outgrow 64 bits.
        if (!overflow) {
            magnitude = magnitude * 10 + (text[i] - '0');
            overflow = magnitude > std::int64_t{1} << 31;
        }
    }
    // The loop allows 2^31 for the sake of "-2147483648"; without the minus sign the same digits
    // exceed the maximum and are caught below.
    std::int64_t const value = negative ? -magnitude : magnitude;
    if (overflow || value > std::numeric_limits<std::int32_t>::max())
        return ParseResult::Overflow;
    result = static_cast<std::int32_t>(value);
    return ParseResult::Number;
}

namespace {

// Case mapping that does not depend on the user's settings: the C.UTF-8 locale's, which carries
// Unicode's simple upper-case mapping. Null where the C library has no such locale; ASCII then.
locale_t InvariantLocale() noexcept {
    // Made on the first call and kept for the life of the process; initialising a local static is
    // thread-safe.
    static locale_t const locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

// The next character of UTF-8 text, or, for a byte that starts no valid sequence, a value above
// every code point that stands for that byte alone.
char32_t NextCharacter(std::string_view text, std::size_t& i) noexcept {
    auto const lead = static_cast<unsigned char>(text[i]);
    // Steps over one byte only, so the bytes after a broken lead are each read afresh and a valid
    // character among them is still recognised.
    auto const invalid = [&] {
        ++i;
        return static_cast<char32_t>(0x110000 + lead);
    };
    // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upwards would lie beyond the last
    // code point, so they get length 0 like stray continuation bytes.
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    if (length == 0 || i + length > text.size())
        return invalid();
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. For C3 A9 that leaves 3, and 3 << 6 | 0x29 is 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        auto const next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return invalid();
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are no characters.
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
        return invalid();
    i += length;
    return c;
}

char32_t ToUpperInvariant(char32_t c) noexcept {
    if (c < 0x80)
        return static_cast<char32_t>(ToUpperAscii(static_cast<char>(c)));
    // Characters beyond the basic plane are two code units in the platform's strings, and code
    // units are mapped one by one, so those stay as they are.
    if (c > 0xFFFF || !InvariantLocale())
        return c;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), InvariantLocale()));
}

} // namespace

// Byte lengths are not compared up front, because a character and its upper case may take
// different numbers of bytes. Mapping is one to one, so "ß" does not equal "SS".
bool ValueConversion::EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size())
        if (ToUpperInvariant(NextCharacter(a, i)) != ToUpperInvariant(NextCharacter(b, j)))
            return false;
    // Both texts must end together; otherwise one is merely the beginning of the other.
    return i == a.size() && j == b.size();
}

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
