/*
 * Fixes the rules by which boxed values become numbers, Booleans and newly boxed results, and
 * which failures are bad casts and which are overflows. The two long tables describe each input as
 * a Case made by Gives or Fails, and Check runs one conversion over the whole table. The other
 * tests cover further target widths, the record's BoxType, which applies the same conversions, and
 * a much stricter parser for plain decimal integers.
 */
#include "typeinfo/ValueConversion.h"
#include "typeinfo/XamlUserType.h"

#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {
namespace {

using Windows::Foundation::box;
using Windows::Foundation::IInspectable;
using Windows::Foundation::InvalidCastException;
using Windows::Foundation::OverflowException;
using Windows::Foundation::TypeOf;
using Windows::Foundation::unbox;
using Windows::Foundation::Uri;
using Windows::UI::Xaml::Visibility;

// The failures are kept apart: text or an object that is no number is an invalid cast, while a
// number the target cannot hold is an overflow. Infinity and a floating-point value that is not a
// number count as overflow too.
enum class Outcome { Value, InvalidCast, Overflow };

// expected has a meaning only with Outcome::Value. For a failure it holds a default that Check
// does not look at.
template <class T> struct Case {
    std::string label;
    std::shared_ptr<IInspectable> value;
    Outcome outcome;
    T expected{};
};

template <class T>
Case<T> Gives(std::string label, std::shared_ptr<IInspectable> value, T expected) {
    return {std::move(label), std::move(value), Outcome::Value, expected};
}
template <class T>
Case<T> Fails(std::string label, std::shared_ptr<IInspectable> value, Outcome outcome) {
    return {std::move(label), std::move(value), outcome, T{}};
}

// The label goes into the trace, so a failed expectation names its row and the loop carries on. An
// exception in a row that expects a value is not caught here: it ends the test and leaves the
// later rows unchecked.
template <class T, class Convert> void Check(std::vector<Case<T>> const& cases, Convert convert) {
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        switch (c.outcome) {
        case Outcome::Value:
            EXPECT_EQ(convert(c.value), c.expected);
            break;
        case Outcome::InvalidCast:
            EXPECT_THROW(convert(c.value), InvalidCastException);
            break;
        case Outcome::Overflow:
            EXPECT_THROW(convert(c.value), OverflowException);
            break;
        }
    }
}

// A Uri holds no number, Boolean or text to convert, which the rows for a plain object need. Being
// a function, it creates nothing until a test calls it.
auto const Address = [] { return std::make_shared<Uri>("http://www.velt.example/"); };
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();
// The rows widen these limits to 64 bits before going one past them, because the same step in 32
// bits would overflow.
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();

TEST(ValueConversion, ToInt32FollowsTheConversionTable) {
    using C = std::int32_t;
    // Decimal text may have spaces, a sign, group separators, a fraction and an exponent, and it
    // rounds like a number. Text after &h or &o is read as a 64-bit pattern and then narrowed: 64
    // set bits are -1 and fit, while &hFFFFFFFF is 4294967295 and overflows. Malformed text is a
    // bad cast; well-formed text that is too large is an overflow, even beyond a double, as 1e400
    // is. Text too small for a double, such as 1e-400, quietly becomes 0.
    Check<C>(
        {
            Gives<C>("null is 0 (Visible)", nullptr, 0),
            Gives<C>("true is -1", box(true), -1),
            Gives<C>("false is 0", box(false), 0),
            Gives<C>("an enumeration is its number", box(Visibility::Collapsed), 1),
            Gives<C>("int8", box(std::int8_t{-5}), -5),
            Gives<C>("uint8", box(std::uint8_t{200}), 200),
            Gives<C>("int16", box(std::int16_t{-300}), -300),
            Gives<C>("uint16", box(std::uint16_t{65535}), 65535),
            Gives<C>("int64 at the top", box(std::int64_t{Int32Max}), Int32Max),
            Gives<C>("int64 at the bottom", box(std::int64_t{Int32Min}), Int32Min),
            Fails<C>("int64 above", box(std::int64_t{Int32Max} + 1), Outcome::Overflow),
            Fails<C>("int64 below", box(std::int64_t{Int32Min} - 1), Outcome::Overflow),
            Fails<C>("uint32 above", box(std::uint32_t{4294967295u}), Outcome::Overflow),
            Fails<C>("uint64 above", box(std::numeric_limits<std::uint64_t>::max()),
                     Outcome::Overflow),
            Gives<C>("2.5 ties to 2", box(2.5), 2),
            Gives<C>("3.5 ties to 4", box(3.5), 4),
            Gives<C>("-2.5 ties to -2", box(-2.5), -2),
            Gives<C>("-0.5 ties to 0", box(-0.5), 0),
            Gives<C>("2.6 rounds up", box(2.6), 3),
            Gives<C>("float", box(1.5f), 2),
            Gives<C>("just below the top", box(2147483647.4), Int32Max),
            Fails<C>("rounding past the top", box(2147483647.5), Outcome::Overflow),
            Gives<C>("tie at the bottom goes to the even bottom", box(-2147483648.5), Int32Min),
            Fails<C>("not a number", box(std::nan("")), Outcome::Overflow),
            Fails<C>("infinity", box(std::numeric_limits<double>::infinity()), Outcome::Overflow),
            Gives<C>("decimal text", box("42"), 42),
            Gives<C>("spaces and sign", box("  -7 "), -7),
            Gives<C>("plus sign", box("+3"), 3),
            Gives<C>("group separators", box("1,000"), 1000),
            Gives<C>("fraction ties to even", box("2.5"), 2),
            Gives<C>("exponent", box("1e3"), 1000),
            Gives<C>("text at the bottom", box("-2147483648"), Int32Min),
            Fails<C>("text above", box("2147483648"), Outcome::Overflow),
            Fails<C>("text below", box("-2147483649"), Outcome::Overflow),
            Fails<C>("text beyond 64 bits", box("99999999999999999999999"), Outcome::Overflow),
            Fails<C>("text beyond a double", box("1e400"), Outcome::Overflow),
            Gives<C>("tiny text", box("1e-400"), 0),
            Gives<C>("hexadecimal", box("&h1F"), 31),
            Gives<C>("hexadecimal, upper case", box("&HFF"), 255),
            Gives<C>("octal after spaces", box("  &o17"), 15),
            Gives<C>("octal, upper case", box("&O777"), 511),
            Fails<C>("hexadecimal above", box("&hFFFFFFFF"), Outcome::Overflow),
            Gives<C>("64 set bits are -1", box("&hFFFFFFFFFFFFFFFF"), -1),
            Fails<C>("hexadecimal beyond 64 bits", box("&h1FFFFFFFFFFFFFFFF"), Outcome::Overflow),
            Fails<C>("prefix without digits", box("&h"), Outcome::InvalidCast),
            Fails<C>("unknown base", box("&x1"), Outcome::InvalidCast),
            Fails<C>("digit outside the base", box("&o8"), Outcome::InvalidCast),
            Fails<C>("trailing junk after hexadecimal", box("&h1G"), Outcome::InvalidCast),
            Fails<C>("words", box("abc"), Outcome::InvalidCast),
            Fails<C>("empty text", box(""), Outcome::InvalidCast),
            Fails<C>("lone sign", box("-"), Outcome::InvalidCast),
            Fails<C>("exponent without digits", box("1e"), Outcome::InvalidCast),
            Fails<C>("separator before any digit", box(",1"), Outcome::InvalidCast),
            Fails<C>("True is no number", box("True"), Outcome::InvalidCast),
            Fails<C>("an object that is no value", Address(), Outcome::InvalidCast),
        },
        [](auto const& value) { return ValueConversion::ToInt32(value); });
}

// A nonzero number is true, and it is tested without rounding or a 32-bit limit. So 0.1 and the
// text "-0.4" are true although both would round to the integer 0, and "99999999999" is true
// although ToInt32 would overflow on it.
TEST(ValueConversion, ToBooleanFollowsTheConversionTable) {
    using C = bool;
    // The words True and False are matched without regard to letter case but also without
    // trimming. Other text is read as a number, base prefixes included, so " True" fails there as
    // a bad cast.
    Check<C>(
        {
            Gives<C>("null is false", nullptr, false),
            Gives<C>("true", box(true), true),
            Gives<C>("false", box(false), false),
            Gives<C>("zero", box(0), false),
            Gives<C>("nonzero", box(5), true),
            Gives<C>("unsigned nonzero", box(std::numeric_limits<std::uint64_t>::max()), true),
            Gives<C>("enumeration Collapsed", box(Visibility::Collapsed), true),
            Gives<C>("enumeration Visible", box(Visibility::Visible), false),
            Gives<C>("0.0", box(0.0), false),
            Gives<C>("a fraction is not rounded", box(0.1), true),
            Gives<C>("True", box("True"), true),
            Gives<C>("false in lower case", box("false"), false),
            Gives<C>("TRUE", box("TRUE"), true),
            Gives<C>("0 as text", box("0"), false),
            Gives<C>("0.0 as text", box("0.0"), false),
            Gives<C>("a small fraction as text", box("-0.4"), true),
            Gives<C>("beyond 32 bits is no matter", box("99999999999"), true),
            Gives<C>("hexadecimal zero", box("&h0"), false),
            Gives<C>("hexadecimal", box("&h10"), true),
            Fails<C>("True with a space is no Boolean and no number", box(" True"),
                     Outcome::InvalidCast),
            Fails<C>("yes", box("yes"), Outcome::InvalidCast),
            Fails<C>("empty text", box(""), Outcome::InvalidCast),
            Fails<C>("an object that is no value", Address(), Outcome::InvalidCast),
        },
        [](auto const& value) { return ValueConversion::ToBoolean(value); });
}

TEST(ValueConversion, OtherWidthsUseTheirOwnRange) {
    // 255 is the top of an unsigned byte; 256 and -1 each lie one outside its range.
    EXPECT_EQ(ValueConversion::To<std::uint8_t>(box(255)), 255);
    EXPECT_THROW(ValueConversion::To<std::uint8_t>(box(256)), OverflowException);
    EXPECT_THROW(ValueConversion::To<std::uint8_t>(box(-1)), OverflowException);
    // true is not treated like the number -1, which overflows just above. It becomes the value
    // with all bits set, which is 255 in this width.
    EXPECT_EQ(ValueConversion::To<std::uint8_t>(box(true)), 255);
    // A double cannot hold this number and would round it up to two to the power of 63, which is
    // out of range. The exact limits pass only if integer text is read without going through a
    // double.
    EXPECT_EQ(ValueConversion::To<std::int64_t>(box("9223372036854775807")),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ValueConversion::To<std::int64_t>(box("-9223372036854775808")),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_THROW(ValueConversion::To<std::int64_t>(box("9223372036854775808")), OverflowException);
    EXPECT_EQ(ValueConversion::To<std::uint64_t>(box("18446744073709551615")),
              std::numeric_limits<std::uint64_t>::max());
    // This double is exactly two to the power of 64, one above the maximum. The maximum itself
    // rounds to the same double, so a check that only asks whether the value is greater than it
    // would let this through.
    EXPECT_THROW(ValueConversion::To<std::uint64_t>(box(1.8446744073709551616e19)),
                 OverflowException);
    EXPECT_EQ(ValueConversion::To<double>(box("2.5")), 2.5);
    // A floating-point target takes true as the number -1, as the signed integers do.
    EXPECT_EQ(ValueConversion::To<double>(box(true)), -1.0);
    // Narrowing to a float does not throw: 1e300 is far above the largest float, about 3.4e38, and
    // becomes infinity.
    EXPECT_EQ(ValueConversion::To<float>(box(1e300)), std::numeric_limits<float>::infinity());
}

TEST(ValueConversion, BoxTypeBoxesTheConvertedValue) {
    // The conversions need neither a provider nor a base type. The record's own type is int, yet
    // it does not limit the target, which each call names for itself.
    XamlUserType const record(nullptr, "Test.Flags", TypeOf<int>(), nullptr);

    EXPECT_EQ(unbox<std::int32_t>(record.BoxType<std::int32_t>(nullptr)), 0);
    EXPECT_EQ(unbox<std::int32_t>(record.BoxType<std::int32_t>(box("&h10"))), 16);
    EXPECT_EQ(unbox<bool>(record.BoxType<bool>(box("True"))), true);
    EXPECT_EQ(unbox<double>(record.BoxType<double>(box(std::int16_t{3}))), 3.0);
    // 300 is above 255, and the overflow of the conversion comes out of BoxType as it is.
    EXPECT_THROW(record.BoxType<std::uint8_t>(box(300)), OverflowException);

    // A value type without a scalar conversion takes only its own values.
    EXPECT_EQ(unbox<Visibility>(record.BoxType<Visibility>(nullptr)), Visibility::Visible);
    EXPECT_EQ(unbox<Visibility>(record.BoxType<Visibility>(box(Visibility::Collapsed))),
              Visibility::Collapsed);
    // 1 is the number of Collapsed, but conversion goes one way only: an enumeration can become a
    // number, while a number is not accepted as an enumeration.
    EXPECT_THROW(record.BoxType<Visibility>(box(1)), InvalidCastException);
}

// Spaces, separators, fractions, exponents and base prefixes, all of which ToInt32 accepts, are no
// number to this parser.
TEST(ValueConversion, ParseDecimalInt32TakesOnlySignAndDigits) {
    using R = ValueConversion::ParseResult;
    struct Row {
        char const* text;
        R result;
        std::int32_t value;
    };
    // Twenty nines are an overflow, but the same digits followed by x are not a number. The parser
    // therefore cannot stop at the digit that leaves the range; it has to look at the rest of the
    // text before it chooses between the two results.
    for (auto const& row : std::vector<Row>{
             {"0", R::Number, 0},
             {"-1", R::Number, -1},
             {"+12", R::Number, 12},
             {"2147483647", R::Number, Int32Max},
             {"-2147483648", R::Number, Int32Min},
             {"2147483648", R::Overflow, 0},
             {"-2147483649", R::Overflow, 0},
             {"99999999999999999999", R::Overflow, 0},
             {"99999999999999999999x", R::NotANumber, 0},
             {"", R::NotANumber, 0},
             {"-", R::NotANumber, 0},
             {" 1", R::NotANumber, 0},
             {"1.5", R::NotANumber, 0},
             {"1,000", R::NotANumber, 0},
             {"1e3", R::NotANumber, 0},
             {"&h1", R::NotANumber, 0},
         }) {
        SCOPED_TRACE(row.text);
        std::int32_t value = 0;
        EXPECT_EQ(ValueConversion::ParseDecimalInt32(row.text, value), row.result);
        // What the parser leaves in value after a failure is not fixed here, so the expected 0 in
        // the failing rows is only a filler.
        if (row.result == R::Number) {
            EXPECT_EQ(value, row.value);
        }
    }
}

} // namespace
} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
