// A web engine that reports more than it should, or a page that goes while its engine still has
// a navigation under way.

#include "ProgramFixture.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Velt::Desktop::Faults {
namespace {

using Windows::Foundation::Uri;
using Windows::UI::Xaml::Visibility;

enum class Report { Completed, Failed };

struct TwoReports {
    char const* name;
    Report first;
    Report second;
    bool failureShownAfterwards;
};

// The first report ends the pending navigation; the second comes for the same navigation, after
// it already ended.
std::vector<TwoReports> const Cases = {
    {"CompletedThenFailed", Report::Completed, Report::Failed, true},
    {"FailedThenCompleted", Report::Failed, Report::Completed, true},
    {"CompletedTwice", Report::Completed, Report::Completed, false},
    {"FailedTwice", Report::Failed, Report::Failed, true},
};

void PrintTo(TwoReports const& reports, std::ostream* os) {
    *os << reports.name;
}

class TwoReportsTest : public ProgramFixture, public ::testing::WithParamInterface<TwoReports> {};

TEST_P(TwoReportsTest, OneNavigationReportedTwiceLeavesAConsistentPageThatStillRecovers) {
    Start("");
    auto& engine = Engine();
    if (GetParam().first == Report::Completed)
        engine.Finish();
    else
        engine.FailPending();
    if (GetParam().second == Report::Completed)
        engine.FireNavigationCompleted();
    else
        engine.FireNavigationFailed();

    auto const page = Page();
    EXPECT_FALSE(page->IsLoading());
    EXPECT_EQ(page->IsShowingFailedMessage(), GetParam().failureShownAfterwards);
    EXPECT_EQ(LoadingPanel()->Visibility(), Visibility::Collapsed);
    ExpectElementsShowThePage();

    // Whatever the engine said, the user can still get the site back.
    if (GetParam().failureShownAfterwards) {
        Velt::Platform::ElementAccess::RaiseClick(*Find<HyperlinkButton>());
        EXPECT_TRUE(page->IsLoading());
    } else {
        engine.FollowLink("http://www.velt.example/next");
    }
    engine.Finish();
    EXPECT_FALSE(page->IsLoading());
    EXPECT_FALSE(page->IsShowingFailedMessage());
    ExpectElementsShowThePage();
    EXPECT_TRUE(host->UnhandledErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(WebEngine, TwoReportsTest, ::testing::ValuesIn(Cases),
                         [](auto const& info) { return std::string(info.param.name); });

class PageGoneTest : public ProgramFixture {};

// The engine belongs to the page's web view, so it goes with the page: nothing is left that could
// report into the page afterwards.
TEST_F(PageGoneTest, ThePagesEngineGoesWithItsPendingNavigation) {
    Start("");
    ASSERT_TRUE(Engine().Pending());
    std::weak_ptr<Views::WebViewPage> page = Page();
    std::weak_ptr<WebView> view = Find<WebView>();

    DropTheFrame();

    EXPECT_TRUE(page.expired());
    EXPECT_TRUE(view.expired());
    EXPECT_TRUE(host->Web().Engines().empty());
    EXPECT_TRUE(host->UnhandledErrors().empty());

    // The program is still there for the next launch, which shows a new page.
    Windows::UI::Xaml::Window::Current()->Content(Windows::Foundation::make<Frame>());
    host->Launch("again");
    ASSERT_TRUE(Page());
    EXPECT_NE(Page(), page.lock());
    Engine().Finish();
    ExpectElementsShowThePage();
}

// A report whose handling drops the page: the page hears it out before it goes.
TEST_F(PageGoneTest, AReportWhoseListenerDropsThePage) {
    Start("");
    std::weak_ptr<Views::WebViewPage> page = Page();
    Find<WebView>()->add_NavigationCompleted(
        Windows::UI::Xaml::Controls::WebViewNavigationCompletedEventHandler(
            [this](auto const&, auto const&) { DropTheFrame(); }));

    Engine().Finish();

    EXPECT_TRUE(page.expired());
    EXPECT_TRUE(host->Web().Engines().empty());
    EXPECT_TRUE(host->UnhandledErrors().empty());
}

} // namespace
} // namespace Velt::Desktop::Faults
