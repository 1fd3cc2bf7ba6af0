// Faults of the code the page calls out to: a launcher that fails, a launch answered after the
// page is gone, and a change listener that throws.

#include "ProgramFixture.h"

#include "Windows.UI.Xaml.Data.h"

#include <memory>
#include <string>
#include <vector>

namespace Velt::Desktop::Faults {
namespace {

using Velt::Platform::Headless::RecordingLauncher;
using Windows::Foundation::InvalidOperationException;
using Windows::Foundation::Uri;
using Windows::UI::Xaml::Visibility;
using Windows::UI::Xaml::Data::PropertyChangedEventArgs;
using Windows::UI::Xaml::Data::PropertyChangedEventHandler;

class LauncherFaultTest : public ProgramFixture {};

TEST_F(LauncherFaultTest, AFailingLaunchIsAnUnhandledErrorAndChangesNothing) {
    Start("");
    Engine().Finish();
    auto const page = Page();
    host->Launcher().AnswerWith(RecordingLauncher::Answer::Error);

    Velt::Platform::ElementAccess::RaiseClick(*ButtonLabelled("Open in browser"));
    host->RunUntilIdle();

    auto const errors = host->UnhandledErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("default browser"), std::string::npos) << errors[0];
    ASSERT_EQ(host->Launcher().Launched().size(), 1u);
    EXPECT_EQ(*host->Launcher().Launched()[0], Uri(Views::WebViewPage::DefaultUrl));
    EXPECT_EQ(Page(), page);
    EXPECT_FALSE(page->IsLoading());
    EXPECT_FALSE(page->IsShowingFailedMessage());
    ExpectElementsShowThePage();

    // The command still works once the launcher does.
    host->Launcher().AnswerWith(RecordingLauncher::Answer::True);
    Velt::Platform::ElementAccess::RaiseClick(*ButtonLabelled("Open in browser"));
    EXPECT_EQ(host->Launcher().Launched().size(), 2u);
    EXPECT_EQ(host->UnhandledErrors().size(), 1u);
}

TEST_F(LauncherFaultTest, ALaunchAnsweredAfterThePageIsGone) {
    Start("");
    Engine().Finish();
    host->Launcher().AnswerWith(RecordingLauncher::Answer::Later);
    Velt::Platform::ElementAccess::RaiseClick(*ButtonLabelled("Open in browser"));
    std::weak_ptr<Views::WebViewPage> page = Page();

    DropTheFrame();
    // The pending command holds the page until its launch ends.
    EXPECT_FALSE(page.expired());

    host->Launcher().CompleteNext(true);
    host->RunUntilIdle();
    EXPECT_TRUE(page.expired());
    EXPECT_TRUE(host->Web().Engines().empty());
    EXPECT_TRUE(host->UnhandledErrors().empty());
}

class ThrowingListenerTest : public ProgramFixture {
protected:
    // Fails on every change it hears of, as a broken listener would.
    PropertyChangedEventHandler const throwing{
        [this](auto const&, std::shared_ptr<PropertyChangedEventArgs> const& e) {
            heard.push_back(e->PropertyName());
            throw InvalidOperationException("listener fault");
        }};
    std::vector<std::string> heard;
};

TEST_F(ThrowingListenerTest, TheFaultReachesTheEngineReportAndTheNextNavigationPutsAllRight) {
    Start("");
    auto const page = Page();
    page->add_PropertyChanged(throwing);

    EXPECT_THROW(Engine().Finish(), InvalidOperationException);

    // The first change was stored and the bindings, which listen first, carried it; the fault
    // ended the rest of that change.
    EXPECT_EQ(heard, (std::vector<std::string>{"IsLoading"}));
    EXPECT_FALSE(page->IsLoading());
    EXPECT_FALSE(Find<ProgressRing>()->IsActive());
    EXPECT_FALSE(Engine().Pending());

    page->remove_PropertyChanged(throwing);
    Engine().FollowLink("http://www.velt.example/next");
    Engine().Finish();
    EXPECT_FALSE(page->IsLoading());
    EXPECT_EQ(LoadingPanel()->Visibility(), Visibility::Collapsed);
    EXPECT_TRUE(ButtonLabelled("Back")->IsEnabled());
    ExpectElementsShowThePage();
    EXPECT_TRUE(host->UnhandledErrors().empty());
}

TEST_F(ThrowingListenerTest, ARetryThatFaultsCanBeRetried) {
    Start("");
    Engine().FailPending();
    auto const page = Page();
    page->add_PropertyChanged(throwing);

    EXPECT_THROW(Velt::Platform::ElementAccess::RaiseClick(*Find<HyperlinkButton>()),
                 InvalidOperationException);
    // The retry ended before it reached the web view.
    EXPECT_NE(Engine().Log().back(), "refresh");
    EXPECT_FALSE(Engine().Pending());

    page->remove_PropertyChanged(throwing);
    Velt::Platform::ElementAccess::RaiseClick(*Find<HyperlinkButton>());
    EXPECT_EQ(Engine().Log().back(), "refresh");
    EXPECT_EQ(FailurePanel()->Visibility(), Visibility::Collapsed);
    EXPECT_EQ(LoadingPanel()->Visibility(), Visibility::Visible);
    Engine().Finish();
    EXPECT_FALSE(page->IsShowingFailedMessage());
    ExpectElementsShowThePage();
    EXPECT_TRUE(host->UnhandledErrors().empty());
}

// A listener that lets go of the page while the page is still busy with the change it announces,
// for each of the page's handlers that announce: the page finishes its handling before it goes.
enum class Moment { NavigationCompleted, NavigationFailed, Retry };

void PrintTo(Moment moment, std::ostream* os) {
    *os << (moment == Moment::NavigationCompleted ? "NavigationCompleted"
            : moment == Moment::NavigationFailed  ? "NavigationFailed"
                                                  : "Retry");
}

class DroppingListenerTest : public ProgramFixture, public ::testing::WithParamInterface<Moment> {};

TEST_P(DroppingListenerTest, ThePageOutlivesTheHandlerThatDropsIt) {
    Start("");
    if (GetParam() == Moment::Retry)
        Engine().FailPending();
    std::weak_ptr<Views::WebViewPage> page = Page();
    auto& engine = Engine();
    auto const retry = Find<HyperlinkButton>();
    PropertyChangedEventHandler const dropping{
        [this](auto const&, auto const&) { DropTheFrame(); }};
    page.lock()->add_PropertyChanged(dropping);

    switch (GetParam()) {
    case Moment::NavigationCompleted:
        engine.Finish();
        break;
    case Moment::NavigationFailed:
        engine.FailPending();
        break;
    case Moment::Retry:
        Velt::Platform::ElementAccess::RaiseClick(*retry);
        break;
    }

    EXPECT_TRUE(page.expired());
    EXPECT_TRUE(host->Web().Engines().empty());
    EXPECT_TRUE(host->UnhandledErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Handlers, DroppingListenerTest,
                         ::testing::Values(Moment::NavigationCompleted, Moment::NavigationFailed,
                                           Moment::Retry),
                         [](auto const& info) {
                             switch (info.param) {
                             case Moment::NavigationCompleted:
                                 return std::string("NavigationCompleted");
                             case Moment::NavigationFailed:
                                 return std::string("NavigationFailed");
                             case Moment::Retry:
                                 break;
                             }
                             return std::string("Retry");
                         });

} // namespace
} // namespace Velt::Desktop::Faults
