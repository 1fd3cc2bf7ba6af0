/*
 * Drives a WebView against the headless web engine and checks its history, its events and the
 * lifetime of the engine behind it. A navigation stays pending until the test calls Finish or
 * FailPending on the engine, unless the host is told to complete at once. The fixture's handlers
 * turn each event into a line of text, so a test compares the whole sequence. The engine's log
 * holds what the web view asked for, and the events hold what the engine reported back.
 */
#include "HeadlessHost.h"
#include "Windows.UI.Xaml.Controls.h"

#include <gtest/gtest.h>

using namespace Windows::UI::Xaml::Controls;
using Velt::Platform::Headless::HeadlessHost;
using Velt::Platform::Headless::HeadlessWebEngine;
using Windows::Foundation::IInspectable;
using Windows::Foundation::make;
using Windows::Foundation::Uri;
using Windows::Web::WebErrorStatus;

namespace {

class WebViewTest : public testing::Test {
protected:
    void SetUp() override {
        webView = make<WebView>();
        // The handlers capture the fixture and check the sender against its member, so webView has
        // to be set whenever an event is raised.
        webView->add_NavigationCompleted(
            [this](std::shared_ptr<WebView> const& sender,
                   std::shared_ptr<WebViewNavigationCompletedEventArgs> const& e) {
                EXPECT_EQ(sender, webView);
                events.push_back(std::string(e->IsSuccess() ? "completed " : "completed-failed ") +
                                 (e->Uri() ? e->Uri()->AbsoluteUri() : "null"));
            });
        webView->add_NavigationFailed(
            [this](std::shared_ptr<IInspectable> const& sender,
                   std::shared_ptr<WebViewNavigationFailedEventArgs> const& e) {
                // This event passes its sender as IInspectable, so the web view is cast to the
                // same type before the pointers are compared.
                EXPECT_EQ(sender, std::static_pointer_cast<IInspectable>(webView));
                // The status is written as its number, so HostNameNotResolved appears as 15 and
                // Timeout as 17 in the expected lists.
                events.push_back("failed " + e->Uri()->AbsoluteUri() + " " +
                                 std::to_string(static_cast<int>(e->WebErrorStatus())));
            });
    }

    // The downcast holds because the fixture installs a HeadlessHost. The call dereferences
    // webView, so it cannot be used once that has been reset.
    HeadlessWebEngine& Engine() {
        return static_cast<HeadlessWebEngine&>(Velt::Platform::ElementAccess::Engine(*webView));
    }
    void Go(char const* address) { webView->Source(make<Uri>(address)); }
    std::string Shown() { return webView->Source() ? webView->Source()->AbsoluteUri() : "null"; }

    // Initialized before SetUp makes the web view, so a host is in place by then. Being declared
    // first, it is also released after the web view.
    std::shared_ptr<HeadlessHost> host = HeadlessHost::Install();
    std::shared_ptr<WebView> webView;
    std::vector<std::string> events;
};

} // namespace

TEST_F(WebViewTest, KeepsAHistoryLikeABrowser) {
    EXPECT_EQ(webView->Source(), nullptr);
    EXPECT_FALSE(webView->CanGoBack());

    Go("http://a.example/");
    // Source shows the new address as soon as it is set, before the navigation has completed.
    EXPECT_EQ(Shown(), "http://a.example/");
    EXPECT_TRUE(events.empty()); // pending until the test finishes it
    Engine().Finish();
    // A link followed inside the page moves Source and adds to the history without a request from
    // the web view.
    Engine().FollowLink("http://a.example/b");
    Engine().Finish();
    EXPECT_EQ(Shown(), "http://a.example/b");
    EXPECT_TRUE(webView->CanGoBack());
    EXPECT_FALSE(webView->CanGoForward());

    webView->GoBack();
    Engine().Finish();
    EXPECT_EQ(Shown(), "http://a.example/");
    EXPECT_TRUE(webView->CanGoForward());

    // A new navigation drops the forward entries.
    Go("http://c.example/");
    Engine().Finish();
    EXPECT_FALSE(webView->CanGoForward());
    webView->GoBack();
    Engine().Finish();
    EXPECT_EQ(Shown(), "http://a.example/");

    webView->Refresh();
    Engine().Finish();
    // The followed link is missing here because the log records requests of the web view, yet it
    // has its own line among the events below.
    EXPECT_EQ(Engine().Log(),
              (std::vector<std::string>{"navigate http://a.example/", "back",
                                        "navigate http://c.example/", "back", "refresh"}));
    EXPECT_EQ(events, (std::vector<std::string>{
                          "completed http://a.example/", "completed http://a.example/b",
                          "completed http://a.example/", "completed http://c.example/",
                          "completed http://a.example/", "completed http://a.example/"}));
}

TEST_F(WebViewTest, AScriptedFailureRaisesNavigationFailedAlone) {
    host->Web().AddFailure("http://down.example/", WebErrorStatus::HostNameNotResolved);
    Go("http://down.example/");
    Engine().Finish();
    // A single entry: no completed event accompanies the failure.
    EXPECT_EQ(events, (std::vector<std::string>{"failed http://down.example/ 15"}));

    // The failed address stays current, so a refresh tries it again.
    host->Web().AddPage("http://down.example/");
    webView->Refresh();
    Engine().Finish();
    EXPECT_EQ(events.back(), "completed http://down.example/");
}

TEST_F(WebViewTest, BothEventsCanBeReportedForOneNavigation) {
    Go("http://a.example/");
    // Ends the pending navigation with a failure. The two calls after it raise events by hand with
    // nothing pending, and the last, given no status, reports 14.
    Engine().FailPending(WebErrorStatus::Timeout);
    Engine().FireNavigationCompleted(false);
    Engine().FireNavigationFailed();
    EXPECT_EQ(events, (std::vector<std::string>{"failed http://a.example/ 17",
                                                "completed-failed http://a.example/",
                                                "failed http://a.example/ 14"}));
    Engine().Finish(); // nothing is pending any more
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(WebViewTest, NavigationsCanCompleteAtOnce) {
    // The event is then raised while Source is being set, so a handler can run before the setter
    // returns.
    host->Web().CompleteAtOnce(true);
    Go("http://a.example/");
    EXPECT_EQ(events, (std::vector<std::string>{"completed http://a.example/"}));
    EXPECT_EQ(Engine().Pending(), nullptr);
}

TEST_F(WebViewTest, ANullSourceNavigatesNowhere) {
    Go("http://a.example/");
    Engine().Finish();
    webView->Source(nullptr);
    EXPECT_EQ(webView->Source(), nullptr);
    // The one entry is the first navigation: setting null clears what Source shows without sending
    // the engine anywhere.
    EXPECT_EQ(Engine().Log().size(), 1u);
    // The engine's next report shows where it is again.
    Engine().FollowLink("http://a.example/b");
    Engine().Finish();
    EXPECT_EQ(Shown(), "http://a.example/b");
}

// A handler that drops the last reference to the web view while the engine reports: the web
// view and its engine go away after the report, and nothing touches them afterwards (the
// sanitizer builds see any use after free).
TEST_F(WebViewTest, AReportThatDropsTheWebViewEndsCleanly) {
    Go("http://a.example/");
    // A weak pointer watches for the destruction without keeping the web view alive.
    std::weak_ptr<WebView> watch = webView;
    // Taken beforehand, because Engine() needs webView, which is null once the handler has run.
    // The pointer is not to be used after Finish, as the engine is gone by then.
    auto* engine = &Engine();
    // Relies on handlers running in the order they were added: the fixture's own handler compares
    // the sender with webView and would fail if this one had reset it first.
    webView->add_NavigationCompleted(
        [this](std::shared_ptr<WebView> const&,
               std::shared_ptr<WebViewNavigationCompletedEventArgs> const&) { webView.reset(); });
    engine->Finish();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(host->Web().Engines().empty());
}

TEST_F(WebViewTest, AnEngineGoesWithItsWebView) {
    Go("http://a.example/");
    auto other = make<WebView>();
    other->Source(make<Uri>("http://b.example/"));
    // Two web views have two engines. After the first is released, the address of the remaining
    // engine shows that the right one went.
    ASSERT_EQ(host->Web().Engines().size(), 2u);
    webView.reset();
    ASSERT_EQ(host->Web().Engines().size(), 1u);
    EXPECT_EQ(host->Web().Engines()[0]->Source()->AbsoluteUri(), "http://b.example/");
}

// A page kept past its host: the engine no longer sees a web, and still loads.
TEST_F(WebViewTest, AnEngineOutlivingItsHostStillWorks) {
    Go("http://a.example/");
    // Puts a new host in place of the one the engine came from while its navigation is still
    // pending. Finishing it must work without the old host.
    host = HeadlessHost::Install();
    Engine().Finish();
    EXPECT_EQ(events, (std::vector<std::string>{"completed http://a.example/"}));
}

TEST(WebViewWithoutHostTest, ReadsWithoutAnEngineAndFailsToNavigate) {
    // A host from an earlier test may still be installed, so it is removed explicitly.
    Velt::Platform::SetHost(nullptr);
    auto webView = make<WebView>();
    EXPECT_FALSE(webView->CanGoBack());
    EXPECT_FALSE(webView->CanGoForward());
    EXPECT_EQ(webView->Source(), nullptr);
    // Without a host a web view can be made and read, with an empty history and a null source.
    // Navigating is what needs an engine, so the error appears here and not at construction.
    EXPECT_THROW(webView->Source(make<Uri>("http://a.example/")),
                 Windows::Foundation::NullReferenceException);
}
