/*
 * Starts the whole program through Program::Main on the headless host and checks what the user
 * would see. Start prepares the launch and the recording of navigations, and only then runs the
 * program. Helpers look up the page's elements afresh from the current window, and the tests play
 * the web engine by finishing or failing its pending navigation. Expectations cover the panels,
 * buttons, window activations and unhandled errors.
 */
#include "Program.h"
#include "Views/WebViewPage.h"
#include "services/NavigationService.h"

#include "HeadlessHost.h"
#include "NavigationServiceTestAccess.h"
#include "Windows.ApplicationModel.Activation.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.h"

#include <gtest/gtest.h>

using namespace Windows::Foundation;
using namespace Windows::UI::Xaml;
using namespace Windows::UI::Xaml::Controls;
using Velt::Desktop::Program;
using Velt::Desktop::Services::NavigationService;
using Velt::Desktop::Views::WebViewPage;
using Velt::Platform::Headless::HeadlessHost;
using Velt::Platform::Headless::HeadlessWebEngine;
using Windows::ApplicationModel::Activation::LaunchActivatedEventArgs;

namespace {

// The program started through its entry point on the headless host, and what it shows.
class StartUpTest : public ::testing::Test {
protected:
    void Start(std::string arguments, bool prelaunch = false) {
        // The navigation service is static: start it afresh, as a new process would.
        Velt::Desktop::Services::NavigationServiceTestAccess::Reset();
        // The launch and the subscription below both have to be in place before Main, since the
        // first navigation happens while Main runs.
        host->InitialLaunch(
            std::make_shared<LaunchActivatedEventArgs>(std::move(arguments), prelaunch));
        NavigationService::add_Navigated(
            [this](std::shared_ptr<IInspectable> const&,
                   std::shared_ptr<Navigation::NavigationEventArgs> const& e) {
                navigations.push_back(e);
            });
        Program::Main({});
    }

    std::shared_ptr<WebViewPage> Page() const {
        // Gives null when the window has no content, as after a prelaunch.
        auto frame = as<Frame>(Window::Current()->Content());
        return frame ? as<WebViewPage>(frame->Content()) : nullptr;
    }
    // The cast relies on the headless host supplying the engine. The page must be on display,
    // because the web view found in it is dereferenced unchecked.
    HeadlessWebEngine& Engine() const {
        return static_cast<HeadlessWebEngine&>(Velt::Platform::ElementAccess::Engine(
            *Velt::Platform::Headless::FindElement<WebView>(Page())));
    }
    std::shared_ptr<ProgressRing> Ring() const {
        return Velt::Platform::Headless::FindElement<ProgressRing>(Page());
    }
    // The loading panel holds the ring; the failure panel holds the retry link.
    std::shared_ptr<StackPanel> PanelHolding(std::shared_ptr<UIElement> const& element) const {
        for (auto const& panel : Velt::Platform::Headless::FindElements<StackPanel>(Page())) {
            auto inside = Velt::Platform::Headless::FindElements<UIElement>(panel);
            // The second condition keeps a panel from counting as its own holder when the element
            // searched for is itself a panel.
            if (std::find(inside.begin(), inside.end(), element) != inside.end() &&
                panel != element)
                return panel;
        }
        return nullptr;
    }
    std::shared_ptr<StackPanel> LoadingPanel() const { return PanelHolding(Ring()); }
    std::shared_ptr<StackPanel> FailurePanel() const {
        return PanelHolding(Velt::Platform::Headless::FindElement<HyperlinkButton>(Page()));
    }
    std::vector<std::shared_ptr<Button>> Buttons() const {
        return Velt::Platform::Headless::FindElements<Button>(Page());
    }

    std::shared_ptr<HeadlessHost> host = HeadlessHost::Install();
    // Holds the event arguments, so their parameter and content can still be checked after the
    // navigation is over.
    std::vector<std::shared_ptr<Navigation::NavigationEventArgs>> navigations;
};

} // namespace

TEST_F(StartUpTest, ALaunchShowsThePageLoadingTheSiteInAnActivatedWindow) {
    Start("S");

    auto page = Page();
    ASSERT_TRUE(page);
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(unbox<std::string>(navigations[0]->Parameter()), "S");
    EXPECT_EQ(navigations[0]->Content(), page);
    // The frame went into the window before the window was activated, once.
    EXPECT_EQ(host->Presenter().Events(), (std::vector<std::string>{"content", "activate"}));
    EXPECT_EQ(Ring()->IsActive(), true);
    EXPECT_EQ(LoadingPanel()->Visibility(), Visibility::Visible);
    EXPECT_EQ(FailurePanel()->Visibility(), Visibility::Collapsed);
    // The headless engine leaves a navigation pending until the test ends it, which is why the
    // page is still loading here. The assertion guards the dereference below.
    ASSERT_TRUE(Engine().Pending());
    EXPECT_EQ(*Engine().Pending(), Uri(WebViewPage::DefaultUrl));
    EXPECT_TRUE(host->UnhandledErrors().empty());
}

TEST_F(StartUpTest, TheSiteLoadsFailsAndARetryRecovers) {
    Start("");
    Engine().Finish();
    EXPECT_EQ(Ring()->IsActive(), false);
    EXPECT_EQ(LoadingPanel()->Visibility(), Visibility::Collapsed);
    auto buttons = Buttons();
    // Counts the buttons that are disabled. It reads the live button objects on each call, so the
    // result follows the page: 2 after the first load, 1 once a followed link gives Back somewhere
    // to go.
    auto isEnabledCount = [&] {
        return std::count_if(buttons.begin(), buttons.end(),
                             [](auto& b) { return !b->IsEnabled(); });
    };
    EXPECT_EQ(isEnabledCount(), 2); // back and forward: nothing to go to yet

    Engine().FollowLink("http://www.velt.example/about");
    Engine().Finish();
    EXPECT_EQ(isEnabledCount(), 1); // back now enabled
    EXPECT_EQ(LoadingPanel()->Visibility(), Visibility::Collapsed);

    Engine().FollowLink("http://www.velt.example/down");
    // The test decides the outcome: the same kind of navigation that Finish completed above now
    // ends in failure and brings up the failure panel.
    Engine().FailPending();
    EXPECT_EQ(FailurePanel()->Visibility(), Visibility::Visible);

    // The retry link must swap the panels at once and ask the engine for a refresh. The loading
    // panel then stays until Finish ends that navigation.
    Velt::Platform::ElementAccess::RaiseClick(
        *Velt::Platform::Headless::FindElement<HyperlinkButton>(Page()));
    EXPECT_EQ(FailurePanel()->Visibility(), Visibility::Collapsed);
    EXPECT_EQ(LoadingPanel()->Visibility(), Visibility::Visible);
    EXPECT_EQ(Engine().Log().back(), "refresh");
    Engine().Finish();
    EXPECT_EQ(LoadingPanel()->Visibility(), Visibility::Collapsed);
    EXPECT_TRUE(host->UnhandledErrors().empty());
}

TEST_F(StartUpTest, ASecondLaunchOnlyActivatesTheWindowAgain) {
    Start("first");
    // Holding the page means the comparison after the second launch can't match a new page at a
    // reused address.
    auto page = Page();
    host->Launch("second");
    EXPECT_EQ(Page(), page);
    EXPECT_EQ(navigations.size(), 1u);
    // One activation per launch makes 2, while navigations stays at 1 because the frame already
    // has content.
    EXPECT_EQ(host->Presenter().ActivateCount(), 2);
    EXPECT_TRUE(host->UnhandledErrors().empty());
}

TEST_F(StartUpTest, APrelaunchDoesNothing) {
    // Here the prelaunch is the program's initial launch, delivered by Main itself, and not one
    // sent to a running application.
    Start("", /*prelaunch=*/true);
    EXPECT_FALSE(Window::Current()->Content());
    EXPECT_EQ(host->Presenter().ActivateCount(), 0);
    // A real launch afterwards runs the whole activation.
    host->Launch("now");
    EXPECT_TRUE(Page());
    EXPECT_EQ(host->Presenter().ActivateCount(), 1);
}
