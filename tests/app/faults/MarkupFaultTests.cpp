// The page's markup missing or broken: the page cannot be built, the launch fails at the
// navigation, the error takes the unhandled-error path naming the file (and the line, where the
// file has one), and once the markup is back a later launch shows the page.

#include "ProgramFixture.h"
#include "Velt.Platform.PackageFiles.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Velt::Desktop::Faults {
namespace {

using Velt::Platform::PackageFiles;

constexpr char const* MarkupPath = "Views/WebViewPage.xaml";
constexpr char const* MarkupAddress = "ms-appx:///Views/WebViewPage.xaml";

std::string RealMarkup() {
    auto const markup = PackageFiles::Find(MarkupPath);
    if (!markup)
        throw Windows::Foundation::NullReferenceException("The page's markup is not embedded.");
    return std::string(*markup);
}

std::string Replace(std::string text, std::string const& what, std::string const& with) {
    auto const at = text.find(what);
    if (at == std::string::npos)
        throw Windows::Foundation::ArgumentException("'" + what + "' is not in the markup.");
    return text.replace(at, what.size(), with);
}

// The line, counted from 1, on which `what` first stands in the real markup.
std::string LineOf(std::string const& what) {
    auto const markup = RealMarkup();
    auto const at = markup.find(what);
    if (at == std::string::npos)
        throw Windows::Foundation::ArgumentException("'" + what + "' is not in the markup.");
    return std::to_string(std::count(markup.begin(), markup.begin() + at, '\n') + 1);
}

struct BrokenMarkup {
    char const* name;
    std::function<std::optional<std::string>()> contents;
    // What the reported error must say.
    std::function<std::vector<std::string>()> says;
};

std::vector<BrokenMarkup> const Cases = {
    {"Missing", [] { return std::nullopt; },
     [] {
         return std::vector<std::string>{std::string(MarkupAddress) + ": ", "not found"};
     }},
    {"NotMarkup", [] { return std::string("this is no markup at all"); },
     [] {
         return std::vector<std::string>{std::string(MarkupAddress) + "(1): ", "malformed"};
     }},
    {"Empty", [] { return std::string(); },
     [] {
         return std::vector<std::string>{MarkupAddress, "malformed"};
     }},
    {"CutOffInTheMiddle",
     [] {
         auto const markup = RealMarkup();
         return markup.substr(0, markup.find("<WebView") + 4);
     },
     [] {
         return std::vector<std::string>{std::string(MarkupAddress) + "(", "malformed"};
     }},
    {"UnknownElement", [] { return Replace(RealMarkup(), "<ProgressRing", "<Spinner"); },
     [] {
         return std::vector<std::string>{std::string(MarkupAddress) + "(" +
                                             LineOf("<ProgressRing") + "): ",
                                         "unknown element 'Spinner'"};
     }},
    {"InvalidValue", [] { return Replace(RealMarkup(), "Grid.Row=\"1\"", "Grid.Row=\"-1\""); },
     [] {
         return std::vector<std::string>{
             std::string(MarkupAddress) + "(" + LineOf("Grid.Row=\"1\"") + "): ", "Grid.Row"};
     }},
    {"RootOfAnotherKind",
     [] {
         return std::string(
             "<Grid xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" />");
     },
     [] {
         return std::vector<std::string>{std::string(MarkupAddress) + "(1): ",
                                         "not of the component's kind"};
     }},
    // Read without fault, but an element the page connects is of the wrong kind: the page has
    // already taken its web view, its bindings and some handlers when it fails.
    {"ConnectionOfTheWrongKind",
     [] {
         return Replace(RealMarkup(), "<HyperlinkButton x:ConnectionId=\"17\"",
                        "<Button x:ConnectionId=\"17\"");
     },
     [] { return std::vector<std::string>{"cast"}; }},
};

void PrintTo(BrokenMarkup const& markup, std::ostream* os) {
    *os << markup.name;
}

class MarkupFaultTest : public ProgramFixture, public ::testing::WithParamInterface<BrokenMarkup> {
protected:
    void ExpectTheLaunchFailedAtTheNavigation(std::size_t failures,
                                              std::vector<std::string> const& says) {
        auto const errors = host->UnhandledErrors();
        ASSERT_EQ(errors.size(), failures);
        for (auto const& text : says)
            EXPECT_NE(errors.back().find(text), std::string::npos)
                << "'" << errors.back() << "' does not say '" << text << "'";
        // The frame reported the same error as the navigation's failure.
        ASSERT_FALSE(navigationErrors.empty());
        EXPECT_EQ(navigationErrors.back(), errors.back());
        // The frame stayed in the window, empty; the window was never shown.
        ASSERT_TRUE(RootFrame());
        EXPECT_FALSE(RootFrame()->Content());
        EXPECT_EQ(host->Presenter().ActivateCount(), 0);
        EXPECT_TRUE(host->Web().Engines().empty());
    }
};

TEST_P(MarkupFaultTest, TheLaunchFailsAtTheNavigationAndALaterOneSucceedsOnceTheMarkupIsBack) {
    // Worked out from the real markup, before it is replaced.
    auto const says = GetParam().says();
    PackageFiles::Override(MarkupPath, GetParam().contents());
    Start("first");
    ExpectTheLaunchFailedAtTheNavigation(1, says);
    EXPECT_EQ(navigations, (std::vector<std::string>{"navigation failed"}));

    // Still broken: the next launch fails the same way, and the program still runs.
    host->Launch("second");
    ExpectTheLaunchFailedAtTheNavigation(2, says);

    PackageFiles::ClearOverrides();
    host->Launch("third");
    EXPECT_EQ(navigations,
              (std::vector<std::string>{"navigation failed", "navigation failed", "navigated"}));
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(Windows::Foundation::unbox<std::string>(parameters[0]), "third");
    ASSERT_TRUE(Page());
    EXPECT_EQ(host->Presenter().ActivateCount(), 1);
    ASSERT_TRUE(Engine().Pending());
    EXPECT_EQ(*Engine().Pending(), Windows::Foundation::Uri(Views::WebViewPage::DefaultUrl));
    Engine().Finish();
    ExpectElementsShowThePage();
    EXPECT_EQ(host->UnhandledErrors().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Markup, MarkupFaultTest, ::testing::ValuesIn(Cases),
                         [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace Velt::Desktop::Faults
