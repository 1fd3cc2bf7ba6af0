/*
 * Checks how a frame creates pages, keeps its history, reports failures and lets pages load.
 * Navigate asks the current application for the page type, creates the page, shows it and raises
 * Navigated; if that cannot be done it raises NavigationFailed. The fixture collects both events,
 * and the tests compare them with the frame's content. Loading comes later, from the dispatcher,
 * and only for the page then shown in a window, so tests attach their handlers after navigating
 * and then call RunUntilIdle.
 */
#include "HeadlessHost.h"
#include "TestApplication.h"
#include "Windows.UI.Xaml.Controls.h"

#include <gtest/gtest.h>

using namespace Windows::UI::Xaml;
using namespace Windows::UI::Xaml::Controls;
using namespace Windows::UI::Xaml::Navigation;
using TestSupport::TestApplication;
using Velt::Platform::Headless::HeadlessHost;
using Windows::Foundation::box;
using Windows::Foundation::IInspectable;
using Windows::Foundation::make;
using Windows::Foundation::TypeOf;

namespace {

struct FirstPage : Page {};
struct SecondPage : Page {};
struct ThirdPage : Page {};
// Left out of the registrations in SetUp, so the application cannot find it.
struct UnknownPage : Page {};
// Registered like the others, so the lookup succeeds and it is the creation that fails.
struct BrokenPage : Page {
    BrokenPage() { throw Windows::Foundation::InvalidOperationException("broken page"); }
};

class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        app->Register<FirstPage>("Tests.FirstPage");
        app->Register<SecondPage>("Tests.SecondPage");
        app->Register<ThirdPage>("Tests.ThirdPage");
        app->Register<BrokenPage>("Tests.BrokenPage");
        // The handlers capture the fixture and not the frame's shared pointer, so the frame does
        // not own itself through its own events.
        frame->add_Navigated([this](std::shared_ptr<IInspectable> const& sender,
                                    std::shared_ptr<NavigationEventArgs> const& e) {
            EXPECT_EQ(sender, std::static_pointer_cast<IInspectable>(frame));
            // The frame already shows the new page when Navigated is raised.
            EXPECT_EQ(e->Content(), frame->Content());
            navigated.push_back(e);
        });
        frame->add_NavigationFailed([this](std::shared_ptr<IInspectable> const&,
                                           std::shared_ptr<NavigationFailedEventArgs> const& e) {
            // The flag is read at each failure, so a test can change it between two navigations.
            e->Handled(handleFailures);
            failed.push_back(e);
        });
    }

    // Counts each page's Loading, in the order raised.
    void CountLoading(std::shared_ptr<IInspectable> const& page, std::string name) {
        std::dynamic_pointer_cast<FrameworkElement>(page)->add_Loading(
            [this, name](std::shared_ptr<FrameworkElement> const& sender,
                         std::shared_ptr<IInspectable> const&) {
                EXPECT_TRUE(sender);
                loading.push_back(name);
            });
    }

    // Members are built in this order, so the host is in place before the application and the
    // frame are made. Moving it down would make them while no host, or an earlier test's, is
    // current.
    std::shared_ptr<HeadlessHost> host = HeadlessHost::Install();
    std::shared_ptr<TestApplication> app = make<TestApplication>();
    std::shared_ptr<Frame> frame = make<Frame>();
    std::vector<std::shared_ptr<NavigationEventArgs>> navigated;
    std::vector<std::shared_ptr<NavigationFailedEventArgs>> failed;
    std::vector<std::string> loading;
    bool handleFailures = false;
};

} // namespace

TEST_F(FrameTest, CreatesThePageThroughTheApplicationAndRaisesNavigated) {
    EXPECT_EQ(frame->Content(), nullptr);
    auto parameter = box(std::string("launch arguments"));
    EXPECT_TRUE(frame->Navigate(TypeOf<FirstPage>(), parameter));

    auto page = std::dynamic_pointer_cast<FirstPage>(frame->Content());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Frame(), frame);
    ASSERT_EQ(navigated.size(), 1u);
    EXPECT_EQ(navigated[0]->Content(), page);
    // The parameter is handed on as the same object.
    EXPECT_EQ(navigated[0]->Parameter(), parameter);
    EXPECT_EQ(navigated[0]->SourcePageType(), TypeOf<FirstPage>());
    EXPECT_EQ(navigated[0]->NavigationMode(), NavigationMode::New);
    EXPECT_TRUE(failed.empty());
}

TEST_F(FrameTest, KeepsABackAndForwardHistoryOfThePagesItShowed) {
    frame->Navigate(TypeOf<FirstPage>());
    auto first = frame->Content();
    frame->Navigate(TypeOf<SecondPage>());
    auto second = frame->Content();
    EXPECT_TRUE(frame->CanGoBack());
    EXPECT_FALSE(frame->CanGoForward());

    frame->GoBack();
    EXPECT_EQ(frame->Content(), first); // the kept page, not a new one
    EXPECT_TRUE(frame->CanGoForward());
    frame->GoForward();
    EXPECT_EQ(frame->Content(), second);

    frame->GoBack();
    // Before this call the frame shows the first page with the second ahead of it. Afterwards only
    // the first page is behind the third, hence a depth of 1.
    frame->Navigate(TypeOf<ThirdPage>()); // drops the forward entry
    EXPECT_FALSE(frame->CanGoForward());
    EXPECT_EQ(frame->BackStackDepth(), 1u);
    frame->GoForward(); // nothing to go forward to: nothing happens
    EXPECT_TRUE(std::dynamic_pointer_cast<ThirdPage>(frame->Content()));

    std::vector<NavigationMode> modes;
    for (auto const& e : navigated)
        modes.push_back(e->NavigationMode());
    // Seven calls were made but six events came: the GoForward with nothing ahead raised none.
    EXPECT_EQ(modes, (std::vector<NavigationMode>{NavigationMode::New, NavigationMode::New,
                                                  NavigationMode::Back, NavigationMode::Forward,
                                                  NavigationMode::Back, NavigationMode::New}));
}

TEST_F(FrameTest, RefusesATypeTheApplicationDoesNotKnow) {
    frame->Navigate(TypeOf<FirstPage>());
    auto shown = frame->Content();
    // Returns false without throwing although `handleFailures` is off: an unknown type has no
    // exception to pass on, as the null Exception below shows.
    EXPECT_FALSE(frame->Navigate(TypeOf<UnknownPage>()));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]->SourcePageType(), TypeOf<UnknownPage>());
    EXPECT_EQ(failed[0]->Exception(), nullptr);
    EXPECT_EQ(frame->Content(), shown);
    EXPECT_EQ(navigated.size(), 1u);
}

TEST_F(FrameTest, RefusesEverythingWhenTheApplicationIsNoMetadataProvider) {
    // Takes the place of the fixture's application as the current one, so a type registered with
    // that one is no longer found.
    make<Application>();
    EXPECT_FALSE(frame->Navigate(TypeOf<FirstPage>()));
    EXPECT_EQ(failed.size(), 1u);
    EXPECT_EQ(frame->Content(), nullptr);
}

TEST_F(FrameTest, APageThatFailsToConstructPassesItsErrorOnUnlessHandled) {
    // The event is raised before the exception leaves Navigate, so the failure is recorded in this
    // case too.
    EXPECT_THROW(frame->Navigate(TypeOf<BrokenPage>()),
                 Windows::Foundation::InvalidOperationException);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed[0]->Exception());

    handleFailures = true;
    // Once a handler marks the failure as handled, the same error becomes a plain false.
    EXPECT_FALSE(frame->Navigate(TypeOf<BrokenPage>()));
    EXPECT_EQ(failed.size(), 2u);
    EXPECT_EQ(frame->Content(), nullptr);
    EXPECT_TRUE(navigated.empty());
}

TEST_F(FrameTest, APageEnteringTheWindowHearsLoadingOnceFromTheDispatcher) {
    Window::Current()->Content(frame);
    frame->Navigate(TypeOf<FirstPage>());
    CountLoading(frame->Content(), "first");
    EXPECT_TRUE(loading.empty()); // not during the navigation
    host->RunUntilIdle();
    // The second run shows that Loading is not raised again while the page stays shown.
    host->RunUntilIdle();
    EXPECT_EQ(loading, (std::vector<std::string>{"first"}));

    // Showing the kept page again is a new entry into the window.
    frame->Navigate(TypeOf<SecondPage>());
    CountLoading(frame->Content(), "second");
    // The second page is gone again before the dispatcher runs, so its Loading never comes and the
    // list gains only another "first".
    frame->GoBack();
    host->RunUntilIdle();
    EXPECT_EQ(loading, (std::vector<std::string>{"first", "first"}));
}

TEST_F(FrameTest, APageShownBeforeTheFrameEntersTheWindowLoadsWhenItDoes) {
    frame->Navigate(TypeOf<FirstPage>());
    CountLoading(frame->Content(), "first");
    // Runs the queue while the frame is outside the window, so that a Loading queued too early
    // would show up here.
    host->RunUntilIdle();
    EXPECT_TRUE(loading.empty()); // not in a window

    Window::Current()->Content(frame);
    // Leaving and coming back before the pass still loads the page once.
    Window::Current()->Content(nullptr);
    Window::Current()->Content(frame);
    host->RunUntilIdle();
    // Three changes of the window's content before a single pass still give one Loading.
    EXPECT_EQ(loading, (std::vector<std::string>{"first"}));
}

TEST_F(FrameTest, OnlyThePageStillShownAtThePassLoads) {
    Window::Current()->Content(frame);
    frame->Navigate(TypeOf<FirstPage>());
    CountLoading(frame->Content(), "first");
    frame->Navigate(TypeOf<SecondPage>());
    CountLoading(frame->Content(), "second");
    host->RunUntilIdle();
    // The first page had a handler and was in the window for a while, but what counts is which
    // page is shown when the pass runs.
    EXPECT_EQ(loading, (std::vector<std::string>{"second"}));
}
