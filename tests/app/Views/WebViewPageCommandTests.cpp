/*
 * Drives a page against a headless web engine and checks what navigation results and button clicks
 * do to the loading and failure panels, the announced property names and the launcher. Most tests
 * share the fixture's page, its elements in el, the host and a journal. A test leaves a navigation
 * pending, settles it with Finish or FailPending, then reads Announced, which hands over the names
 * gathered so far and starts again empty. That makes the order of calls matter: names from the
 * set-up have to be taken before the action under test, or the exact lists no longer match.
 */
#include "PageFixture.h"

#include "Velt.Platform.Host.h"
#include "Velt.Platform.PackageFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace Velt::Desktop::Views::Testing {
namespace {

using Velt::Platform::Headless::RecordingLauncher;
using Windows::Foundation::make;
using Windows::Foundation::NullReferenceException;

constexpr char const* Link = "http://www.velt.example/articles/1";

class WebViewPageCommandTest : public PageFixture {
protected:
    // The page on screen, its first navigation pending, announcements recorded from here on.
    void ShowAndListen() {
        // Swapping these two calls would let whatever is announced while the page is being shown
        // into the lists that the tests compare exactly.
        Show();
        Listen();
    }
    // The site is shown: the first load completed.
    void ShowSite() {
        ShowAndListen();
        Engine().Finish();
        // The first load announces four names of its own. Taking them here and emptying the
        // journal leaves each test with only what its own action causes.
        Announced();
        journal->Take();
    }
    // Checks flags and panels together: the panels follow the flags through the bindings, so right
    // flags alone would not prove that the right panel is on screen.
    void ExpectFailureShown() {
        EXPECT_TRUE(page->IsShowingFailedMessage());
        EXPECT_FALSE(page->IsLoading());
        EXPECT_EQ(el.failurePanel->Visibility(), Visibility::Visible);
        EXPECT_EQ(el.loadingPanel->Visibility(), Visibility::Collapsed);
    }
};

TEST_F(WebViewPageCommandTest, FirstLoadThatSucceedsShowsTheSite) {
    ShowAndListen();
    // The navigation has not been settled yet, which is the only time the loading panel and the
    // ring can be seen on a first load.
    EXPECT_EQ(Engine().Pending()->AbsoluteUri(), WebViewPage::DefaultUrl);
    EXPECT_EQ(el.loadingPanel->Visibility(), Visibility::Visible);
    EXPECT_TRUE(el.ring->IsActive());

    Engine().Finish();
    // Loading is lowered first, then back and forward are reported. The failure flag was false all
    // along, so neither of its names appears.
    EXPECT_EQ(Announced(),
              (Names{"IsLoading", "IsLoadingVisibility", "IsBackEnabled", "IsForwardEnabled"}));
    EXPECT_EQ(el.loadingPanel->Visibility(), Visibility::Collapsed);
    EXPECT_EQ(el.failurePanel->Visibility(), Visibility::Collapsed);
    EXPECT_FALSE(el.ring->IsActive());
    EXPECT_FALSE(el.back->IsEnabled());
}

TEST_F(WebViewPageCommandTest, FirstLoadThatFailsShowsTheFailurePanel) {
    host->Web().AddFailure(WebViewPage::DefaultUrl);
    ShowAndListen();
    Engine().Finish();
    // Raising the failure lowers loading first, so the loading names lead. Back and forward are
    // missing because they are reported on completion, and this navigation only fails.
    EXPECT_EQ(Announced(), (Names{"IsLoading", "IsLoadingVisibility", "IsShowingFailedMessage",
                                  "FailedMesageVisibility"}));
    ExpectFailureShown();
}

// Some engines report a failed navigation twice, once as failed and once as completed.
TEST_F(WebViewPageCommandTest, FailureAndCompletionOfOneNavigationEndInFailureEitherWay) {
    // Each case fires both events at one navigation and lists the names each adds. With the
    // failure first, four names come from it and the completion adds only back and forward,
    // loading being down already. With the completion first, loading falls then, and the later
    // failure announces just its own pair.
    struct Case {
        char const* name;
        std::function<void(HeadlessWebEngine&)> first, second;
        Names afterFirst, afterSecond;
    } const cases[] = {
        {"failure first",
         [](auto& e) { e.FailPending(); },
         [](auto& e) { e.FireNavigationCompleted(false); },
         {"IsLoading", "IsLoadingVisibility", "IsShowingFailedMessage", "FailedMesageVisibility"},
         {"IsBackEnabled", "IsForwardEnabled"}},
        {"completion first",
         [](auto& e) { e.FireNavigationCompleted(false); },
         [](auto& e) { e.FailPending(); },
         {"IsLoading", "IsLoadingVisibility", "IsBackEnabled", "IsForwardEnabled"},
         {"IsShowingFailedMessage", "FailedMesageVisibility"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case ends in failure, so the second needs a page of its own to start from
        // loading again.
        auto fresh = make<WebViewPage>();
        // The fixture's Show does not reach this page. Raising Loading by hand starts the first
        // navigation, which the events below then settle.
        Velt::Platform::ElementAccess::RaiseLoading(*fresh);
        auto& engine = static_cast<HeadlessWebEngine&>(
            Velt::Platform::ElementAccess::Engine(*Access::WebViewOf(*fresh)));
        Names names;
        fresh->add_PropertyChanged(
            [&](auto const&, auto const& e) { names.push_back(e->PropertyName()); });
        c.first(engine);
        // Takes the names and leaves the list empty, so the check after the second event sees only
        // what that event added.
        EXPECT_EQ(std::exchange(names, {}), c.afterFirst);
        c.second(engine);
        EXPECT_EQ(names, c.afterSecond);
        EXPECT_TRUE(fresh->IsShowingFailedMessage());
        EXPECT_FALSE(fresh->IsLoading());
    }
}

TEST_F(WebViewPageCommandTest, RetryFromFailureShowsLoadingAndReloadsWhatTheWebViewHolds) {
    // Only the link fails; the default address still loads, so ShowSite succeeds and the failure
    // comes from the followed link.
    host->Web().AddFailure(Link);
    ShowSite();
    Engine().FollowLink(Link);
    Engine().Finish();
    ExpectFailureShown();
    Announced();

    Velt::Platform::ElementAccess::RaiseClick(*el.retry);
    // The mirror image of a failure: raising loading lowers the failure flag first, so its two
    // names come before the loading pair.
    EXPECT_EQ(Announced(), (Names{"IsShowingFailedMessage", "FailedMesageVisibility", "IsLoading",
                                  "IsLoadingVisibility"}));
    EXPECT_EQ(Engine().Log().back(), "refresh");
    // The web view holds the link while the page's Source is still the default address. A retry
    // that navigated to Source would lose the page the user was on.
    EXPECT_EQ(Engine().Pending()->AbsoluteUri(), Link) << "retry went to another address";
    EXPECT_EQ(page->Source()->AbsoluteUri(), WebViewPage::DefaultUrl);
    EXPECT_EQ(el.loadingPanel->Visibility(), Visibility::Visible);
    EXPECT_EQ(el.failurePanel->Visibility(), Visibility::Collapsed);
    EXPECT_TRUE(el.ring->IsActive());

    // The address is made good while the refresh is already pending; the outcome is decided when
    // Finish runs, so this retry succeeds.
    host->Web().AddPage(Link);
    Engine().Finish();
    EXPECT_EQ(el.loadingPanel->Visibility(), Visibility::Collapsed);
    EXPECT_EQ(el.failurePanel->Visibility(), Visibility::Collapsed);
}

// With no failure to lower, raising loading announces its own pair alone, and the refresh is
// requested just the same.
TEST_F(WebViewPageCommandTest, RetryWhileShowingTheSiteOnlyRaisesLoading) {
    ShowSite();
    Velt::Platform::ElementAccess::RaiseClick(*el.retry);
    EXPECT_EQ(Announced(), (Names{"IsLoading", "IsLoadingVisibility"}));
    EXPECT_EQ(Engine().Log().back(), "refresh");
}

// Only a retry shows the loading panel; the other navigations report back and forward only.
TEST_F(WebViewPageCommandTest, RefreshBackAndForwardNeverShowTheLoadingPanel) {
    struct Case {
        char const* name;
        std::function<void(PageElements const&)> click;
        char const* logged;
    } const cases[] = {
        {"refresh", [](auto const& e) { Velt::Platform::ElementAccess::RaiseClick(*e.refresh); },
         "refresh"},
        {"back", [](auto const& e) { Velt::Platform::ElementAccess::RaiseClick(*e.back); }, "back"},
        {"forward", [](auto const& e) { Velt::Platform::ElementAccess::RaiseClick(*e.forward); },
         "forward"},
    };
    ShowSite();
    Engine().FollowLink(Link);
    Engine().Finish();
    EXPECT_TRUE(el.back->IsEnabled());
    Announced();
    // The cases share one page and depend on their order: refresh stays on the link, back needs
    // the link's entry behind it, and forward needs the step back just taken.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        c.click(el);
        EXPECT_EQ(Engine().Log().back(), c.logged);
        ASSERT_TRUE(Engine().Pending()) << "the web view did not navigate";
        // Checked while the navigation is still pending, since a loading panel shown only for that
        // time would be gone after Finish.
        EXPECT_EQ(Announced(), Names{});
        EXPECT_EQ(el.loadingPanel->Visibility(), Visibility::Collapsed);
        EXPECT_FALSE(el.ring->IsActive());
        Engine().Finish();
        EXPECT_EQ(Announced(), (Names{"IsBackEnabled", "IsForwardEnabled"}));
        EXPECT_EQ(el.loadingPanel->Visibility(), Visibility::Collapsed);
    }
    // Back, then forward: the bindings followed the history both times.
    EXPECT_TRUE(el.back->IsEnabled());
    EXPECT_FALSE(el.forward->IsEnabled());
}

TEST_F(WebViewPageCommandTest, BackIsAskedOfTheWebViewEvenWhenItCannotGoBack) {
    ShowSite();
    ASSERT_FALSE(Engine().CanGoBack());
    // The back button is disabled in this state, so the page's method is called directly. The page
    // does not test the history itself: the request reaches the engine, which starts nothing.
    Access::GoBack(*page);
    EXPECT_EQ(Engine().Log().back(), "back");
    EXPECT_EQ(Announced(), Names{});
    EXPECT_FALSE(page->IsLoading());
}

// A successful completion lowers loading but does not touch the failure flag, so going back to an
// address that loads still leaves the failure panel up. A retry is what takes it down.
TEST_F(WebViewPageCommandTest, SuccessAfterAFailureLeavesTheFailurePanelShown) {
    ShowSite();
    Engine().FollowLink(Link);
    Engine().FailPending();
    // No navigation completed since the link, so the back button was never enabled for it.
    Access::GoBack(*page);
    Engine().Finish();
    ExpectFailureShown();
}

TEST_F(WebViewPageCommandTest, OpenInBrowserHandsOverWhatTheWebViewShowsNow) {
    ShowSite();
    Engine().FollowLink(Link);
    Engine().Finish();
    Velt::Platform::ElementAccess::RaiseClick(*el.open);
    auto const& launched = host->Launcher().Launched();
    ASSERT_EQ(launched.size(), 1u);
    ASSERT_TRUE(launched[0]);
    // The address comes from the web view at the time of the click. Source, still the default
    // address, would open the wrong article.
    EXPECT_EQ(launched[0]->AbsoluteUri(), Link);
    EXPECT_EQ(page->Source()->AbsoluteUri(), WebViewPage::DefaultUrl);
    EXPECT_TRUE(host->UnhandledErrors().empty());
}

// Neither a declined launch nor a failed one shows anything; a failure is the dispatcher's to
// report, and the page keeps working.
TEST_F(WebViewPageCommandTest, DeclinedAndFailingLaunchesChangeNothing) {
    ShowSite();
    for (auto answer : {RecordingLauncher::Answer::False, RecordingLauncher::Answer::Error}) {
        host->Launcher().AnswerWith(answer);
        Velt::Platform::ElementAccess::RaiseClick(*el.open);
        // The request is recorded during the click, but its outcome may need the dispatcher.
        // Running it here settles one launch before the next answer is set.
        host->RunUntilIdle();
    }
    EXPECT_EQ(host->Launcher().Launched().size(), 2u);
    // Two launches but one error: the declined launch ends quietly, and only the failing one
    // reaches the host's list.
    EXPECT_EQ(host->UnhandledErrors().size(), 1u);
    EXPECT_EQ(Announced(), Names{});
    EXPECT_EQ(journal->Take(), Names{});

    host->Launcher().AnswerWith(RecordingLauncher::Answer::True);
    Velt::Platform::ElementAccess::RaiseClick(*el.open);
    EXPECT_EQ(host->Launcher().Launched().size(), 3u);
    EXPECT_EQ(host->UnhandledErrors().size(), 1u);
}

TEST_F(WebViewPageCommandTest, OpenInBrowserWithNoAddressIsAnUnhandledError) {
    // Before its first Loading the web view has been given no address.
    ASSERT_EQ(el.webView->Source(), nullptr);
    // The click itself does not throw. The error turns up among the host's unhandled errors once
    // the dispatcher has run, and the page's loading state is left as it was.
    Velt::Platform::ElementAccess::RaiseClick(*el.open);
    host->RunUntilIdle();
    EXPECT_EQ(host->UnhandledErrors().size(), 1u);
    EXPECT_TRUE(page->IsLoading());
}

TEST_F(WebViewPageCommandTest, PendingLaunchKeepsThePageAliveUntilItEnds) {
    ShowSite();
    host->Launcher().AnswerWith(RecordingLauncher::Answer::Later);
    Velt::Platform::ElementAccess::RaiseClick(*el.open);
    Velt::Platform::ElementAccess::RaiseClick(*el.open);
    std::weak_ptr<WebViewPage> const watched = page;
    // The test lets go of the page and of its elements, so whatever still keeps the page alive
    // belongs to the two pending launches.
    page.reset();
    el = {};
    EXPECT_FALSE(watched.expired()) << "the page went away under a pending launch";

    host->Launcher().CompleteNext(true);
    host->Launcher().CompleteNext(false);
    // Lets the handlers of both completed launches run to their end and drop their hold on the
    // page; accepted or declined makes no difference.
    host->RunUntilIdle();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(host->UnhandledErrors().empty());
}

// A page whose markup has buttons but no web view: the commands fail cleanly.
TEST(WebViewPageWithoutWebView, CommandsRaiseNullReferenceAndOpenInBrowserReportsIt) {
    auto host = HeadlessHost::Install();
    // The override has to be in place before the page is made, because construction reads the
    // markup. Id 10, the web view, is left out, while the root and the five buttons keep their ids
    // and so their handlers.
    Velt::Platform::PackageFiles::Override(
        "Views/WebViewPage.xaml",
        R"(<Page xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
                 xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml" x:ConnectionId="1">
             <StackPanel>
               <Button x:ConnectionId="13" Content="Refresh" />
               <Button x:ConnectionId="14" Content="Open in browser" />
               <Button x:ConnectionId="15" Content="Back" />
               <Button x:ConnectionId="16" Content="Forward" />
               <HyperlinkButton x:ConnectionId="17" Content="Retry" />
             </StackPanel>
           </Page>)");
    auto page = make<WebViewPage>();
    Velt::Platform::PackageFiles::ClearOverrides();
    auto const el = PageElements::Of(page);
    ASSERT_EQ(Access::WebViewOf(*page), nullptr);

    // These handlers use the web view during the click, so the exception comes straight out of
    // RaiseClick.
    EXPECT_THROW(Velt::Platform::ElementAccess::RaiseClick(*el.refresh), NullReferenceException);
    EXPECT_THROW(Velt::Platform::ElementAccess::RaiseClick(*el.back), NullReferenceException);
    EXPECT_THROW(Velt::Platform::ElementAccess::RaiseClick(*el.forward), NullReferenceException);
    // Raising the failure lowers loading to false, so loading being true after the failed retry
    // can only come from the retry itself.
    page->IsShowingFailedMessage(true);
    EXPECT_THROW(Velt::Platform::ElementAccess::RaiseClick(*el.retry), NullReferenceException);
    EXPECT_TRUE(page->IsLoading()) << "the retry changes the state before it needs the web view";
    EXPECT_FALSE(page->IsBackEnabled());
    EXPECT_FALSE(page->IsForwardEnabled());

    // Unlike the other commands, this one does not throw out of the click; its error goes to the
    // host's unhandled errors.
    Velt::Platform::ElementAccess::RaiseClick(*el.open);
    host->RunUntilIdle();
    EXPECT_EQ(host->UnhandledErrors().size(), 1u);
}

} // namespace
} // namespace Velt::Desktop::Views::Testing
