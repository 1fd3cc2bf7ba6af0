// Launch arguments the program never looks into: whatever the operating system hands over becomes
// the first page's navigation parameter unchanged.

#include "ProgramFixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace Velt::Desktop::Faults {
namespace {

struct Arguments {
    char const* name;
    std::string text;
};

std::vector<Arguments> const Cases = {
    {"Empty", ""},
    {"OneMebibyte", std::string(1 << 20, 'a') + "z"},
    {"NotUtf8", "\xff\xfe \xc3\x28 \xed\xa0\x80 \xe2\x82 \xf8\x88\x80\x80\x80"},
    {"WithNullCharacters", std::string("a\0b\0", 4)},
};

void PrintTo(Arguments const& arguments, std::ostream* os) {
    *os << arguments.name;
}

class LaunchArgumentTest : public ProgramFixture,
                           public ::testing::WithParamInterface<Arguments> {};

TEST_P(LaunchArgumentTest, BecomeTheNavigationParameterUnchanged) {
    Start(GetParam().text);

    ASSERT_EQ(parameters.size(), 1u);
    auto const parameter = Windows::Foundation::unbox<std::string>(parameters[0]);
    EXPECT_EQ(parameter.size(), GetParam().text.size());
    EXPECT_TRUE(parameter == GetParam().text);
    ASSERT_TRUE(Page());
    EXPECT_EQ(host->Presenter().ActivateCount(), 1);
    Engine().Finish();
    ExpectElementsShowThePage();

    // The same arguments again only bring the window forward.
    host->Launch(GetParam().text);
    EXPECT_EQ(parameters.size(), 1u);
    EXPECT_EQ(host->Presenter().ActivateCount(), 2);
    EXPECT_TRUE(host->UnhandledErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Launch, LaunchArgumentTest, ::testing::ValuesIn(Cases),
                         [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace Velt::Desktop::Faults
