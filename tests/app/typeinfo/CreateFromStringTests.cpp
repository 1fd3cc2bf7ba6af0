/*
 * Pins down how a type record turns text into a boxed value and in which order it tries its ways
 * of doing so. Most tests take a record from Record or Abc, give it enumeration values or
 * functions, and then read an integer back or expect an argument error. Together they show the
 * order: the boxed type, then the record's own function, then the enumeration values, and an error
 * where there is none of these. The last tests cover how names are stored, judged largely by
 * reading them back.
 */
#include "typeinfo/XamlUserType.h"

#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {
namespace {

using Windows::Foundation::ArgumentException;
using Windows::Foundation::box;
using Windows::Foundation::DuplicateKeyException;
using Windows::Foundation::IInspectable;
using Windows::Foundation::NullKeyException;
using Windows::Foundation::try_unbox;
using Windows::Foundation::TypeOf;
using Windows::Foundation::unbox;
using Windows::Foundation::Uri;
using Windows::UI::Xaml::Visibility;

// Serves both as the name of the record and as the parameter name that ExpectArgumentError looks
// for, so the two defaults must stay the same.
constexpr char const* FlagsName = "Test.Flags";

// The record has no provider and no base type; reading text needs neither.
std::shared_ptr<XamlUserType> Record(std::string const& name = FlagsName) {
    return std::make_shared<XamlUserType>(nullptr, name, TypeOf<int>(), nullptr);
}

// The values are separate bits, so a result shows which names were matched: among the names, 5 can
// only be A with C.
std::shared_ptr<XamlUserType> Abc() {
    auto record = Record();
    record->AddEnumValue("A", box(1));
    record->AddEnumValue("B", box(2));
    record->AddEnumValue("C", box(4));
    return record;
}

std::int32_t Read(XamlUserType& record, std::string const& input) {
    return unbox<std::int32_t>(record.CreateFromString(input));
}

// The argument error of a text that cannot be read: the whole input, and the record's name.
void ExpectArgumentError(XamlUserType& record, std::string const& input,
                         std::string const& paramName = FlagsName) {
    // The handler is written out because the message and the parameter name have to be examined.
    // It also catches classes derived from ArgumentException, which the typeid comparison then
    // rejects; an exception of another kind escapes and fails the test.
    try {
        record.CreateFromString(input);
        ADD_FAILURE() << "no error for \"" << input << "\"";
    } catch (ArgumentException const& e) {
        EXPECT_EQ(typeid(e), typeid(ArgumentException));
        EXPECT_EQ(e.Message(), input);
        EXPECT_EQ(e.ParamName(), paramName);
    }
}

TEST(CreateFromString, ReadsNamesAndNumbersJoinedByCommas) {
    auto const record = Abc();
    struct Row {
        char const* input;
        std::int32_t value;
    };
    // Each part is trimmed, looked up as a name without regard to letter case, or read as a
    // decimal integer. A part that is neither adds nothing, so "A,x" is 1 and "1.5" is 0. "A ,
    // -2147483648" sets the lowest bit on top of the sign bit, which is one above the minimum. The
    // last row surrounds C with white space outside ASCII, which is trimmed as well.
    for (auto const& row : std::vector<Row>{
             {"A,C", 5},
             {" A , B ", 3},
             {"a", 1},
             {"A,x", 1},
             {"8", 8},
             {"A,8", 9},
             {"-1", -1},
             {"+2", 2},
             {"A , -2147483648", std::numeric_limits<std::int32_t>::min() | 1},
             {"1.5", 0},
             {"", 0},
             {",", 0},
             {"A,,B,", 3},
             {"\xC2\xA0"
              "C\xE3\x80\x80\t",
              4},
         }) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(Read(*record, row.input), row.value);
    }
}

TEST(CreateFromString, ANumberOutsideThe32BitRangeIsTheArgumentError) {
    auto const record = Abc();
    // Both numbers lie one past an end of the range. Unlike an unknown word, such a number is not
    // skipped: the valid A beside it is lost too, and the message keeps the spaces of the input.
    ExpectArgumentError(*record, "2147483648");
    ExpectArgumentError(*record, " A, -2147483649 ");
}

TEST(CreateFromString, AnExactNameWinsOverNumbersAndOtherLetterCase) {
    auto const record = Record();
    record->AddEnumValue("3", box(16));
    record->AddEnumValue("Aa", box(1));
    record->AddEnumValue("AA", box(2));
    record->AddEnumValue(" B", box(8));

    // The name is tried before the number, so this gives the stored 16 and not 3.
    EXPECT_EQ(Read(*record, "3"), 16);
    EXPECT_EQ(Read(*record, "AA"), 2);
    // With no exact match, "aa" fits both Aa and AA once letter case is ignored; the 1 belongs to
    // Aa, which was added first.
    EXPECT_EQ(Read(*record, "aa"), 1);
    // A stored name with white space at an end is never equal to a trimmed part.
    EXPECT_EQ(Read(*record, "B"), 0);
    // The input is trimmed to "B" before the comparison, so even the identical text misses the
    // entry.
    EXPECT_EQ(Read(*record, " B"), 0);
}

TEST(CreateFromString, LetterCaseIsIgnoredBeyondAsciiToo) {
    auto const record = Record();
    // These letters lie outside ASCII, so folding the case of ASCII letters alone would miss the
    // match below.
    record->AddEnumValue("\xC3\x89t\xC3\xA9", box(32)); // "Été"
    EXPECT_EQ(Read(*record, "\xC3\xA9T\xC3\x89"), 32);  // "éTÉ"
    // "ß" has no one-letter upper case, so it only matches itself.
    record->AddEnumValue("Stra\xC3\x9F"
                         "e",
                         box(64));
    EXPECT_EQ(Read(*record, "STRA\xC3\x9F"
                            "E"),
              64);
    // Turning "ß" into "SS" would make this match. The 0 shows that letters are compared one for
    // one.
    EXPECT_EQ(Read(*record, "STRASSE"), 0);

    // A byte that starts no valid character compares as itself, never as some real character.
    record->AddEnumValue("\xF4\x8F\xBF\xBF", box(128)); // U+10FFFF
    record->AddEnumValue("\xF4\x8F\xBF\xB4", box(256)); // U+10FFF4
    // Mapping a bad byte to U+10FF00 plus its value would turn FF into U+10FFFF and F4 into
    // U+10FFF4, and these reads would give 128 and 256.
    EXPECT_EQ(Read(*record, "\xFF"), 0);
    EXPECT_EQ(Read(*record, "\xF4"), 0);
    record->AddEnumValue("\xF4", box(512));
    EXPECT_EQ(Read(*record, "\xF4"), 512);
}

TEST(CreateFromString, StoredValuesConvertToAnInt32OrFailTheWholeText) {
    auto const record = Record();
    record->AddEnumValue("Null", nullptr);
    record->AddEnumValue("Collapsed", box(Visibility::Collapsed));
    record->AddEnumValue("Wide", box(std::int64_t{64}));
    record->AddEnumValue("Text", box("32"));
    // Two to the power of 40 does not fit 32 bits. The value is accepted here and fails only when
    // a text names it.
    record->AddEnumValue("Huge", box(std::int64_t{1} << 40));
    record->AddEnumValue("Address", std::make_shared<Uri>("http://www.velt.example/"));
    record->AddEnumValue("Words", box("many"));

    EXPECT_EQ(Read(*record, "Null"), 0);
    // Enumeration values come back as a plain 32-bit integer, not as the enumeration.
    auto const collapsed = record->CreateFromString("Collapsed");
    EXPECT_EQ(try_unbox<std::int32_t>(collapsed), 1);
    EXPECT_FALSE(try_unbox<Visibility>(collapsed));
    // Each stored value is converted on its own and then combined: 64, 32 and 1 give 97.
    EXPECT_EQ(Read(*record, "Wide,Text,collapsed"), 97);

    // One part that cannot be converted fails the whole text, and it does so as the argument
    // error, not as the overflow or cast error of the conversion.
    ExpectArgumentError(*record, "Wide,Huge");
    ExpectArgumentError(*record, "Address, Wide");
    ExpectArgumentError(*record, "words");
}

TEST(CreateFromString, WithNoWayToReadTextEveryTextIsTheArgumentError) {
    auto const record = Record();
    // Even the empty text fails here, while a record with enumeration values reads it as 0.
    ExpectArgumentError(*record, "");
    ExpectArgumentError(*record, " A, 1 ");
}

TEST(CreateFromString, TheBoxedTypeComesFirstAndItsFailureIsNotReplaced) {
    auto const inner = Record("Test.Inner");
    inner->CreateFromStringMethod(
        [](std::string const& input) { return box(static_cast<std::int32_t>(input.size())); });
    auto const outer = Record();
    outer->SetBoxedType(inner);
    outer->BoxInstance([](std::shared_ptr<IInspectable> const& value) {
        return box(unbox<std::int32_t>(value) * 10);
    });
    outer->CreateFromStringMethod([](std::string const&) { return box(-1); });
    outer->AddEnumValue("abc", box(7));

    // Each way would give another number: the inner record returns the length 3, which BoxInstance
    // makes 30, while outer's own function would give -1 and its enumeration value 7.
    EXPECT_EQ(Read(*outer, "abc"), 30);

    auto const failing = Record("Test.Failing");
    failing->SetBoxedType(Record("Test.Unreadable"));
    failing->BoxInstance([](std::shared_ptr<IInspectable> const& value) { return value; });
    // The error carries the name of the boxed type, which is where reading failed, and not that of
    // the record that was asked.
    ExpectArgumentError(*failing, "x", "Test.Unreadable");
}

TEST(CreateFromString, TheFunctionComesBeforeEnumerationValues) {
    auto const record = Abc();
    std::vector<std::string> asked;
    record->CreateFromStringMethod([&](std::string const& input) {
        asked.push_back(input);
        return box(42);
    });
    EXPECT_EQ(Read(*record, " A "), 42);
    // The function is asked once and gets the text untrimmed.
    EXPECT_EQ(asked, std::vector<std::string>{" A "});
}

TEST(AddEnumValue, RefusesDuplicateAndNullNames) {
    auto const record = Record();
    record->AddEnumValue("A", box(1));
    // The refused call leaves the first value in place, as the read of "A" below shows.
    EXPECT_THROW(record->AddEnumValue("A", box(2)), DuplicateKeyException);
    // Names that differ only in letter case are separate keys, and the exact match keeps them
    // apart when read.
    record->AddEnumValue("a", box(4));
    EXPECT_EQ(Read(*record, "A"), 1);
    EXPECT_EQ(Read(*record, "a"), 4);
    EXPECT_THROW(record->AddEnumValue(std::nullopt, box(8)), NullKeyException);
    EXPECT_EQ(Read(*record, "A,a"), 5);
}

TEST(AddEnumValue, AFailedFirstCallStillGivesTheRecordEnumerationValues) {
    auto const record = Record();
    EXPECT_THROW(record->AddEnumValue(std::nullopt, box(1)), NullKeyException);
    // Read as enumeration text from now on: an unknown word adds nothing rather than failing.
    EXPECT_EQ(Read(*record, "anything"), 0);
}

} // namespace
} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
