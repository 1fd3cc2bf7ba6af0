/*
 * Calls the page's setters and event methods directly and checks the stored values against the
 * names announced. A setter compares, stores and then announces to the handlers in the order they
 * were attached, and raising loading or failure first lowers the other. Most tests attach a
 * recording handler after the set-up, so that only the call under test is counted. The rest cover
 * the handler list itself: duplicates, changes during an announcement, a handler that throws, and
 * many threads at once. Back and forward hold no state here and are asked of the web view.
 */
#include "PageFixture.h"

#include "Windows.UI.Xaml.Data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace Velt::Desktop::Views::Testing {
namespace {

using Windows::Foundation::make;
using Windows::Foundation::Uri;
using Windows::UI::Xaml::Data::PropertyChangedEventArgs;
using Windows::UI::Xaml::Data::PropertyChangedEventHandler;

// All four values are compared at once, so a case also fails when a setter disturbs something it
// should have left alone.
struct Flags {
    bool isLoading;
    bool isShowingFailedMessage;
    Visibility isLoadingVisibility;
    Visibility failedMesageVisibility;
    friend bool operator==(Flags const&, Flags const&) = default;
};

Flags FlagsOf(WebViewPage const& page) {
    return {page.IsLoading(), page.IsShowingFailedMessage(), page.IsLoadingVisibility(),
            page.FailedMesageVisibility()};
}

constexpr auto V = Visibility::Visible;
constexpr auto C = Visibility::Collapsed;

// arrange runs before the recording handler is attached and act after it, so announced lists the
// names from act alone, in order; after is the whole state at the end.
struct SetterCase {
    char const* name;
    std::function<void(WebViewPage&)> arrange;
    std::function<void(WebViewPage&)> act;
    Names announced;
    Flags after;
};

class WebViewPageStateTest : public PageFixture {};

// A constructed page is loading; each case moves it somewhere and then makes one call.
TEST_F(WebViewPageStateTest, CoupledSettersAnnounceInOrderAndOnlyWhatChanged) {
    // Raising one flag lowers the other with its visibility first: IsLoading(true) on a failing
    // page announces the failure pair, then the loading pair, and ends as {true, false, V, C}.
    // Lowering a flag never raises the other, so both can be false. Flag and visibility are
    // compared separately, which is why setting an unchanged flag still repairs a visibility that
    // was written directly and announces only that.
    SetterCase const cases[] = {
        {"raise loading while failing",
         [](auto& p) { p.IsShowingFailedMessage(true); },
         [](auto& p) { p.IsLoading(true); },
         {"IsShowingFailedMessage", "FailedMesageVisibility", "IsLoading", "IsLoadingVisibility"},
         {true, false, V, C}},
        {"raise loading while loading",
         [](auto&) {},
         [](auto& p) { p.IsLoading(true); },
         {},
         {true, false, V, C}},
        {"fail while loading",
         [](auto&) {},
         [](auto& p) { p.IsShowingFailedMessage(true); },
         {"IsLoading", "IsLoadingVisibility", "IsShowingFailedMessage", "FailedMesageVisibility"},
         {false, true, C, V}},
        {"lower loading while failing",
         [](auto& p) { p.IsShowingFailedMessage(true); },
         [](auto& p) { p.IsLoading(false); },
         {},
         {false, true, C, V}},
        {"lower failure while loading",
         [](auto&) {},
         [](auto& p) { p.IsShowingFailedMessage(false); },
         {},
         {true, false, V, C}},
        {"lower loading while loading",
         [](auto&) {},
         [](auto& p) { p.IsLoading(false); },
         {"IsLoading", "IsLoadingVisibility"},
         {false, false, C, C}},
        {"lower failure while failing",
         [](auto& p) { p.IsShowingFailedMessage(true); },
         [](auto& p) { p.IsShowingFailedMessage(false); },
         {"IsShowingFailedMessage", "FailedMesageVisibility"},
         {false, false, C, C}},
        {"same flag restores a visibility written directly",
         [](auto& p) { p.IsLoadingVisibility(C); },
         [](auto& p) { p.IsLoading(true); },
         {"IsLoadingVisibility"},
         {true, false, V, C}},
        {"same failure flag restores its visibility",
         [](auto& p) { p.FailedMesageVisibility(V); },
         [](auto& p) { p.IsShowingFailedMessage(false); },
         {"FailedMesageVisibility"},
         {true, false, V, C}},
        {"visibility written directly touches nothing else",
         [](auto&) {},
         [](auto& p) { p.IsLoadingVisibility(C); },
         {"IsLoadingVisibility"},
         {true, false, C, C}},
        {"failure visibility written directly",
         [](auto&) {},
         [](auto& p) { p.FailedMesageVisibility(V); },
         {"FailedMesageVisibility"},
         {true, false, V, V}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = make<WebViewPage>();
        c.arrange(*fresh);
        Names names;
        fresh->add_PropertyChanged(
            [&](auto const&, auto const& e) { names.push_back(e->PropertyName()); });
        c.act(*fresh);
        EXPECT_EQ(names, c.announced);
        EXPECT_EQ(FlagsOf(*fresh), c.after);
    }
}

TEST_F(WebViewPageStateTest, SourceComparesAddressesByValue) {
    Listen();
    auto const original = page->Source();
    ASSERT_TRUE(original);
    EXPECT_EQ(original->AbsoluteUri(), WebViewPage::DefaultUrl);

    // A different object with the same address counts as no change: the page keeps the object it
    // had, which the pointer comparison proves, and announces nothing.
    page->Source(make<Uri>(WebViewPage::DefaultUrl));
    EXPECT_EQ(page->Source(), original) << "an equal address replaced the one held";
    EXPECT_EQ(Announced(), Names{});

    page->Source(make<Uri>("http://www.velt.example/other"));
    EXPECT_EQ(page->Source()->AbsoluteUri(), "http://www.velt.example/other");
    EXPECT_EQ(Announced(), Names{"Source"});

    // Null is an accepted value. Going from an address to null is a change, and null to null is
    // not.
    page->Source(nullptr);
    EXPECT_EQ(page->Source(), nullptr);
    EXPECT_EQ(Announced(), Names{"Source"});

    page->Source(nullptr);
    EXPECT_EQ(Announced(), Names{});
}

TEST_F(WebViewPageStateTest, SettersStoreWithoutListeners) {
    // With nobody attached, the setters still have to store their values, including the coupled
    // lowering of loading.
    ASSERT_EQ(Access::SubscriberCount(*page), 0u);
    page->IsShowingFailedMessage(true);
    EXPECT_EQ(FlagsOf(*page), (Flags{false, true, C, V}));
    page->Source(nullptr);
    EXPECT_EQ(page->Source(), nullptr);
}

TEST_F(WebViewPageStateTest, AnnouncementGivesEveryHandlerThePageAndOneArgument) {
    std::vector<std::pair<void const*, void const*>> calls;
    auto record = [&](auto const& sender, auto const& e) {
        calls.emplace_back(sender.get(), e.get());
    };
    // The same handler is attached twice and counts as two, so the two announcements below make
    // four calls.
    page->add_PropertyChanged(record);
    page->add_PropertyChanged(record);

    // Announcing compares nothing: the same name twice is two announcements.
    Access::Announce(*page, "IsBackEnabled");
    Access::Announce(*page, "IsBackEnabled");
    ASSERT_EQ(calls.size(), 4u);
    // The sender arrives as an IInspectable pointer. Converting the page to that base first
    // matters, since a base may lie at another address than the object.
    void const* const self = static_cast<Windows::Foundation::IInspectable const*>(page.get());
    for (auto const& [sender, args] : calls)
        EXPECT_EQ(sender, self);
    // Calls 0 and 1 belong to the first announcement and 2 and 3 to the second; within each, both
    // handlers get the same argument object. Arguments of different announcements are not
    // compared, because a freed one's address may be used again.
    EXPECT_EQ(calls[0].second, calls[1].second);
    EXPECT_EQ(calls[2].second, calls[3].second);
}

TEST_F(WebViewPageStateTest, HandlersAreAddedAndRemovedOneAdditionAtATime) {
    int calls = 0;
    PropertyChangedEventHandler const counted([&](auto const&, auto const&) { ++calls; });
    PropertyChangedEventHandler const other([](auto const&, auto const&) {});

    page->add_PropertyChanged(counted);
    page->add_PropertyChanged(counted);
    Access::Announce(*page, "Source");
    EXPECT_EQ(calls, 2);

    // Takes away one of the two additions, leaving one. Removing a handler that was never attached
    // and removing or adding null have no effect, so the next announcement raises the count from 2
    // to 3.
    page->remove_PropertyChanged(counted);
    page->remove_PropertyChanged(other);
    page->remove_PropertyChanged(nullptr);
    page->add_PropertyChanged(nullptr);
    Access::Announce(*page, "Source");
    EXPECT_EQ(calls, 3);

    page->remove_PropertyChanged(counted);
    EXPECT_EQ(Access::SubscriberCount(*page), 0u);
    Access::Announce(*page, "Source");
    EXPECT_EQ(calls, 3);
}

// An announcement calls the handlers attached when it began: one added meanwhile waits for the
// next, one removed meanwhile is still called this once.
TEST_F(WebViewPageStateTest, AnAnnouncementCallsTheHandlersAttachedWhenItBegan) {
    Names calls;
    auto named = [&](char const* name) {
        return PropertyChangedEventHandler(
            [&calls, name](auto const&, auto const&) { calls.push_back(name); });
    };
    auto const removed = named("removed");
    auto const added = named("added");
    bool first = true;
    page->add_PropertyChanged([&](auto const&, auto const&) {
        calls.push_back("changer");
        // Changes the list on the first announcement only; doing so again would attach the added
        // handler a second time.
        if (std::exchange(first, false)) {
            page->remove_PropertyChanged(removed);
            page->add_PropertyChanged(added);
        }
    });
    page->add_PropertyChanged(removed);

    Access::Announce(*page, "Source");
    // The removed handler still runs in the announcement that was under way, and the added one
    // does not. By the next announcement they have changed places.
    EXPECT_EQ(calls, (Names{"changer", "removed"}));
    Access::Announce(*page, "Source");
    EXPECT_EQ(calls, (Names{"changer", "removed", "changer", "added"}));
}

// The value is stored before the announcement; a handler that throws ends the announcement
// and the rest of the setter.
TEST_F(WebViewPageStateTest, FailingHandlerStopsTheAnnouncementAndTheSetter) {
    Names later;
    // Attached before the recording handler, so when it throws the later one is never reached and
    // its list stays empty.
    page->add_PropertyChanged([](auto const&, auto const& e) {
        if (e->PropertyName() == "IsLoading")
            throw std::runtime_error("handler failed");
    });
    page->add_PropertyChanged(
        [&](auto const&, auto const& e) { later.push_back(e->PropertyName()); });

    EXPECT_THROW(page->IsShowingFailedMessage(true), std::runtime_error);
    EXPECT_EQ(later, Names{});
    // Raising the failure starts by lowering loading, so that flag is stored as false and
    // announced, and there the handler throws. The loading visibility and both failure values are
    // never reached and keep their old values; nothing is rolled back.
    EXPECT_EQ(FlagsOf(*page), (Flags{false, false, V, C}));
}

// Back and forward are read from the web view at the moment they are asked for.
TEST_F(WebViewPageStateTest, BackAndForwardAreReadLive) {
    Listen();
    Show();
    Engine().Finish();
    EXPECT_FALSE(page->IsBackEnabled());
    // The link's navigation has not completed, yet back is already possible. A value remembered
    // from the last completion would still be false.
    Engine().FollowLink("http://www.velt.example/a");
    EXPECT_TRUE(page->IsBackEnabled()) << "not asked of the web view";
    EXPECT_FALSE(page->IsForwardEnabled());
    Announced();
    // Goes through the engine rather than the page. Forward changes at once, but its announcement
    // waits for the completion.
    Engine().GoBack();
    EXPECT_TRUE(page->IsForwardEnabled());
    EXPECT_EQ(Announced(), Names{}) << "announced before the navigation completed";
}

TEST_F(WebViewPageStateTest, BackAndForwardAreFalseWithoutAWebView) {
    // This page was never connected, so it has no web view. Reading the two properties then gives
    // false, whereas the commands raise a null reference error.
    auto const bare = Access::Unconnected();
    EXPECT_FALSE(bare->IsBackEnabled());
    EXPECT_FALSE(bare->IsForwardEnabled());
}

TEST(WebViewPageConcurrency, HandlersAddedAndRemovedFromManyThreadsAreAllAccountedFor) {
    auto host = HeadlessHost::Install();
    auto page = make<WebViewPage>();
    constexpr int Threads = 8;
    constexpr int Rounds = 200;
    std::atomic<int> calls = 0;
    PropertyChangedEventHandler const kept([&](auto const&, auto const&) { ++calls; });
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            // Each thread has its own passing handler, so a removal can only take away that
            // thread's own addition.
            PropertyChangedEventHandler const passing([](auto const&, auto const&) {});
            for (int i = 0; i < Rounds; ++i) {
                // Every round adds two handlers and removes one, a net gain of one kept handler.
                // An update lost between threads would show as a wrong final count.
                page->add_PropertyChanged(passing);
                page->add_PropertyChanged(kept);
                page->remove_PropertyChanged(passing);
            }
        });
    // All threads have to end before the count is read; they also use the page and the handler by
    // reference.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(Access::SubscriberCount(*page), static_cast<std::size_t>(Threads * Rounds));
    Access::Announce(*page, "Source");
    // 8 threads of 200 rounds leave 1600 kept handlers, and one announcement calls each of them
    // once. A passing handler left behind would raise the subscriber count but not this one, so
    // both are checked.
    EXPECT_EQ(calls.load(), Threads * Rounds);
}

} // namespace
} // namespace Velt::Desktop::Views::Testing
