/*
 * Drives the page's bindings through Loading, through property notifications and through direct
 * calls on the bindings and their listener, then reads the outcome from the journal, the elements
 * and the page's subscriber count. Most fixture tests rest on one pattern: Scramble puts wrong
 * values into the elements, one action follows, and Take returns just what that action wrote. The
 * tests outside the fixture install a host of their own and check the setters and the lifetimes of
 * page, bindings and listener.
 */
#include "PageFixture.h"

#include "Windows.UI.Xaml.Data.h"

#include <gtest/gtest.h>

#include <utility>

namespace Velt::Desktop::Views::Testing {
namespace {

using Windows::Foundation::ArgumentException;
using Windows::Foundation::IInspectable;
using Windows::Foundation::InvalidCastException;
using Windows::Foundation::make;
using Windows::Foundation::NullReferenceException;
using Windows::Foundation::Uri;
using Windows::UI::Xaml::Data::PropertyChangedEventArgs;

class WebViewPageBindingsTest : public PageFixture {
protected:
    std::shared_ptr<Access::Bindings> Bindings() const { return Access::ConcreteBindingsOf(*page); }

    // The site shown after a link was followed: the web view can go back, and stays able to
    // whatever a binding makes it navigate to next.
    void ShowWithHistory() {
        // Show starts the first navigation and Finish ends it; the followed link then adds a
        // second address, without which there would be nothing to go back to.
        Show();
        Engine().Finish();
        Engine().FollowLink("http://www.velt.example/a");
        Engine().Finish();
        ASSERT_TRUE(page->IsBackEnabled());
        // Drops the entries of both navigations, so the caller starts with an empty journal.
        journal->Take();
    }
};

TEST_F(WebViewPageBindingsTest, FirstLoadingAppliesAllSixInOrderAndListensOnce) {
    // The page starts out loading and without history, so this stops the ring, collapses the
    // loading panel, shows the failure panel and enables both buttons. The element entries
    // expected below are the exact reverse.
    Scramble();
    Velt::Platform::ElementAccess::RaiseLoading(*page);
    EXPECT_EQ(journal->Take(), (Names{
                                   std::string("webView.navigate ") + WebViewPage::DefaultUrl,
                                   "loadingPanel.Visibility=Visible",
                                   "failurePanel.Visibility=Collapsed",
                                   "back.IsEnabled=false",
                                   "forward.IsEnabled=false",
                                   "ring.IsActive=true",
                               }));
    EXPECT_EQ(Access::SubscriberCount(*page), 1u);
    EXPECT_TRUE(Access::Initialized(*Bindings()));

    // The elements hold wrong values again, so a binding applied by the second Loading could not
    // go unnoticed.
    Scramble();
    Velt::Platform::ElementAccess::RaiseLoading(*page);
    EXPECT_EQ(journal->Take(), Names{}) << "a second Loading applied values";
    EXPECT_EQ(Access::SubscriberCount(*page), 1u);
}

// The first navigation ends while the update is still applying the address: the page stops
// loading, and a listener of the web view moves the page on to another address. Neither change
// may be lost, nor overwritten by a value read before it.
TEST_F(WebViewPageBindingsTest, AChangeAnnouncedWhileTheFullUpdateRunsReachesTheElements) {
    // Navigations now complete inside the call that starts them, so NavigationCompleted is raised
    // while the update is still at its first binding, the address.
    host->Web().CompleteAtOnce(true);
    auto const moved = make<Uri>("http://www.velt.example/moved");
    bool first = true;
    el.webView->add_NavigationCompleted([&](auto const&, auto const&) {
        // Moving the page starts another navigation, which also completes at once and enters this
        // handler again. The flag lets only the first completion move the page.
        if (std::exchange(first, false))
            page->Source(moved);
    });
    Velt::Platform::ElementAccess::RaiseLoading(*page);
    ASSERT_FALSE(page->IsLoading());
    EXPECT_EQ(Engine().Source()->AbsoluteUri(), moved->AbsoluteUri());
    // The ring comes last in the update. Had its value been read before the address was applied,
    // it would still be true and would start the ring again.
    EXPECT_FALSE(el.ring->IsActive());
    EXPECT_EQ(el.loadingPanel->Visibility(), Visibility::Collapsed);
}

TEST_F(WebViewPageBindingsTest, UpdateAppliesAgainAndStopTrackingEndsListening) {
    auto const bindings = Bindings();
    ShowWithHistory();

    Scramble();
    bindings->Update();
    EXPECT_EQ(journal->Take(), AllSix(*page));
    EXPECT_EQ(Access::SubscriberCount(*page), 1u);

    // Stopping clears the initialized state and the subscription but keeps the data root, which is
    // why Initialize can apply and listen again further down without a new SetDataRoot.
    bindings->StopTracking();
    EXPECT_FALSE(Access::Initialized(*bindings));
    EXPECT_EQ(Access::SubscriberCount(*page), 0u);
    page->IsLoading(true);
    EXPECT_EQ(journal->Take(), Names{}) << "a stopped binding still follows the page";
    EXPECT_EQ(Access::DataRoot(*bindings), page);

    Scramble();
    bindings->Initialize();
    EXPECT_EQ(journal->Take(), AllSix(*page));
    EXPECT_EQ(Access::SubscriberCount(*page), 1u);
    // The page was set to loading while nobody listened, so this is a real change and shows that
    // the new subscription works.
    page->IsLoading(false);
    EXPECT_EQ(journal->Take(), (Names{"ring.IsActive=false", "loadingPanel.Visibility=Collapsed"}));
}

// A notification names one binding exactly; an empty name stands for all of them.
TEST_F(WebViewPageBindingsTest, NotificationsApplyTheBindingTheyNameExactly) {
    ShowWithHistory();
    struct Case {
        char const* name;
        Names applied;
    };
    // Taken once for all cases: a case only announces a name and leaves the page's own values as
    // they are.
    auto const all = AllSix(*page);
    // The bound name is FailedMesageVisibility, with a single s in the middle. The last rows show
    // that another spelling, another case or a stray blank applies nothing.
    Case const cases[] = {
        {"Source", {all[0]}},
        {"IsLoadingVisibility", {all[1]}},
        {"FailedMesageVisibility", {all[2]}},
        {"IsBackEnabled", {all[3]}},
        {"IsForwardEnabled", {all[4]}},
        {"IsLoading", {all[5]}},
        {"", all},
        {"IsShowingFailedMessage", {}},
        {"isLoading", {}},
        {"IsLoading ", {}},
        {" Source", {}},
        {"FailedMessageVisibility", {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string("'") + c.name + "'");
        // Needed for every case, because an earlier one has put right the elements it applied to,
        // and an element that already holds its value would leave no entry.
        Scramble();
        Access::Announce(*page, c.name);
        EXPECT_EQ(journal->Take(), c.applied);
    }
}

TEST_F(WebViewPageBindingsTest, NotificationFromAnotherSenderAppliesNothing) {
    Show();
    // The listener is called directly, so the test can choose a sender other than the page it is
    // subscribed to.
    auto const tracking = Access::TrackingOf(*Bindings());
    auto const other = make<WebViewPage>();
    // The shown page is still loading, so the two pages disagree and the ring reveals whose value
    // was used.
    other->IsLoading(false);
    for (auto const& sender : {std::shared_ptr<IInspectable>(),
                               std::shared_ptr<IInspectable>(make<Controls::Button>())}) {
        for (char const* name : {"IsLoading", ""}) {
            Scramble();
            tracking->PropertyChanged_(sender, make<PropertyChangedEventArgs>(name));
            EXPECT_EQ(journal->Take(), Names{}) << name;
        }
    }
    // Values come from the sender, whichever page it is.
    el.ring->IsActive(true);
    tracking->PropertyChanged_(other, make<PropertyChangedEventArgs>("IsLoading"));
    EXPECT_FALSE(el.ring->IsActive());
}

TEST_F(WebViewPageBindingsTest, RingStopsBeforeTheLoadingPanelCollapses) {
    Show();
    // Back, forward and the failure panel keep their values when this navigation ends, so only two
    // entries are expected.
    Engine().Finish();
    auto const entries = journal->Take();
    EXPECT_EQ(entries, (Names{"ring.IsActive=false", "loadingPanel.Visibility=Collapsed"}));
}

TEST_F(WebViewPageBindingsTest, DisconnectUnloadedObjectAlwaysFails) {
    // 10 and 18 are ids of bound elements and the others are not; all of them must fail alike.
    for (int id : {0, 1, 10, 18, -1}) {
        try {
            Bindings()->DisconnectUnloadedObject(id);
            ADD_FAILURE() << "no error for " << id;
        } catch (ArgumentException const& error) {
            EXPECT_EQ(error.Message(), "No unloadable elements to disconnect.");
            EXPECT_FALSE(error.ParamName().has_value());
        }
    }
}

TEST_F(WebViewPageBindingsTest, SetDataRootOfNullEndsListeningAndKeepsTheRoot) {
    auto const bindings = Bindings();
    Show();
    // Unlike StopTracking, after which Initialize starts listening again, this leaves the bindings
    // in a state where only Update does.
    auto const result = bindings->SetDataRoot(nullptr);
    EXPECT_FALSE(Windows::Foundation::unbox<bool>(result));
    EXPECT_EQ(Access::SubscriberCount(*page), 0u);
    EXPECT_EQ(Access::DataRoot(*bindings), page);

    // Detached: Initialize does nothing, Update listens again.
    bindings->Initialize();
    EXPECT_EQ(Access::SubscriberCount(*page), 0u);
    // The wrong kind is refused before the stored root is replaced.
    EXPECT_THROW(bindings->SetDataRoot(make<Controls::Button>()), InvalidCastException);
    EXPECT_EQ(Access::DataRoot(*bindings), page);
    bindings->Update();
    EXPECT_EQ(Access::SubscriberCount(*page), 1u);

    // Setting a root ends listening even when it is the same page; nothing listens until the
    // bindings are applied again.
    EXPECT_TRUE(Windows::Foundation::unbox<bool>(bindings->SetDataRoot(page)));
    EXPECT_EQ(Access::SubscriberCount(*page), 0u);
}

TEST_F(WebViewPageBindingsTest, ConnectStoresOnlyTheBoundIdsAndOnlyTheirKinds) {
    auto const bindings = Bindings();
    auto const button = make<Controls::Button>();
    // None of these ids has a bound element, so the button is ignored and no cast is tried.
    for (int id : {1, 13, 14, 17, 99})
        bindings->Connect(id, button);
    EXPECT_EQ(Access::Element<10>(*bindings), el.webView);
    EXPECT_EQ(Access::Element<15>(*bindings), el.back);
    EXPECT_EQ(Access::Element<16>(*bindings), el.forward);

    // A Button is no StackPanel, WebView or ProgressRing. The cast fails before anything is
    // stored, so the elements from the markup stay in place.
    EXPECT_THROW(bindings->Connect(11, button), InvalidCastException);
    EXPECT_THROW(bindings->Connect(10, button), InvalidCastException);
    EXPECT_THROW(bindings->Connect(18, button), InvalidCastException);
    EXPECT_EQ(Access::Element<11>(*bindings), el.loadingPanel);
    EXPECT_EQ(Access::Element<10>(*bindings), el.webView);
    EXPECT_EQ(Access::Element<18>(*bindings), el.ring);

    // A later connection replaces the element; connecting applies nothing to it.
    auto const forward = make<Controls::Button>();
    // The page cannot go forward, so a Connect that applied the binding would disable this button.
    forward->IsEnabled(true);
    bindings->Connect(16, forward);
    EXPECT_EQ(Access::Element<16>(*bindings), forward);
    EXPECT_TRUE(forward->IsEnabled());
}

TEST(WebViewPageBindingSetters, WebViewSourceWithAndWithoutATargetNullValue) {
    auto host = HeadlessHost::Install();
    auto view = make<Controls::WebView>();
    Access::Setters::Set_Windows_UI_Xaml_Controls_WebView_Source(
        view, make<Uri>("http://www.velt.example/"), "");
    ASSERT_TRUE(view->Source());

    // The view holds an address from the step before, so this shows that null clears it. The third
    // argument counts only when the value is null, as in the next call, where its text becomes the
    // address.
    Access::Setters::Set_Windows_UI_Xaml_Controls_WebView_Source(view, nullptr, "");
    EXPECT_EQ(view->Source(), nullptr);

    Access::Setters::Set_Windows_UI_Xaml_Controls_WebView_Source(view, nullptr,
                                                                 "http://fallback.velt.example/");
    ASSERT_TRUE(view->Source());
    EXPECT_EQ(view->Source()->AbsoluteUri(), "http://fallback.velt.example/");

    EXPECT_THROW(Access::Setters::Set_Windows_UI_Xaml_Controls_WebView_Source(nullptr, nullptr, ""),
                 NullReferenceException);
    EXPECT_THROW(
        Access::Setters::Set_Windows_UI_Xaml_UIElement_Visibility(nullptr, Visibility::Collapsed),
        NullReferenceException);
}

// The page owns its bindings and its elements; nothing they hold keeps the page alive.
TEST(WebViewPageLifetime, NoOwnershipCycleBetweenPageBindingsAndListener) {
    auto host = HeadlessHost::Install();
    // Weak pointers watch the objects without adding owners that would falsify the result.
    std::weak_ptr<WebViewPage> watchedPage;
    std::weak_ptr<Access::IBindings> watchedBindings;
    std::weak_ptr<Access::Tracking> watchedTracking;
    std::weak_ptr<Controls::WebView> watchedView;
    {
        auto page = make<WebViewPage>();
        // Makes the bindings subscribe to the page. Without that link the test would miss the
        // place where a cycle could form.
        Velt::Platform::ElementAccess::RaiseLoading(*page);
        ASSERT_EQ(Access::SubscriberCount(*page), 1u);
        watchedPage = page;
        watchedBindings = Access::BindingsOf(*page);
        watchedTracking = Access::TrackingOf(*Access::ConcreteBindingsOf(*page));
        watchedView = Access::WebViewOf(*page);
    }
    EXPECT_TRUE(watchedPage.expired());
    EXPECT_TRUE(watchedBindings.expired());
    EXPECT_TRUE(watchedTracking.expired());
    EXPECT_TRUE(watchedView.expired());
}

// A listener outliving its bindings lets go of them and does nothing more.
TEST(WebViewPageLifetime, ListenerWithoutItsBindingsDoesNothing) {
    auto host = HeadlessHost::Install();
    auto page = make<WebViewPage>();
    // Separate from the page's own bindings, so the reset below destroys them while the page lives
    // on.
    auto bindings = make<Access::Bindings>();
    bindings->SetDataRoot(page);
    auto const tracking = Access::TrackingOf(*bindings);
    // Subscribes without Initialize. The page has had no Loading, so the one subscriber counted
    // next is this listener.
    tracking->UpdateChildListeners_(page);
    ASSERT_EQ(Access::SubscriberCount(*page), 1u);
    bindings.reset();

    EXPECT_EQ(tracking->TryGetBindingObject(), nullptr);
    // Still on the page's list: announcing through it, or moving it, does nothing.
    tracking->PropertyChanged_(page, make<PropertyChangedEventArgs>(""));
    page->IsLoading(false);
    tracking->UpdateChildListeners_(page);
    // Without its bindings the listener neither leaves the list nor joins it a second time.
    EXPECT_EQ(Access::SubscriberCount(*page), 1u);
    EXPECT_EQ(tracking->TryGetBindingObject(), nullptr);
}

} // namespace
} // namespace Velt::Desktop::Views::Testing
