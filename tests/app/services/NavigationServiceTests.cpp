/*
 * Checks the navigation service against a real frame in a headless window: how it finds and binds
 * its frame, when it passes a navigation on, what it remembers as the last parameter, and how the
 * frame's events reach subscribers. The service is static, so the tests rely on the fixture's
 * reset to begin without a held frame. The test access class exposes the held frame and the last
 * parameter, which the public calls don't show. Two table-driven suites cover the lookup and the
 * suppression of repeated navigations.
 */
#include "app/services/ShellTest.h"
#include "app/services/TestActivatedEventArgs.h"

#include "services/NavigationService.h"

#include "Windows.UI.Xaml.Controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace ShellTests;
using Velt::Desktop::Services::NavigationService;
using Velt::Desktop::Services::NavigationServiceTestAccess;
using Windows::Foundation::box;
using Windows::Foundation::IInspectable;
using Windows::Foundation::make;
using Windows::Foundation::NullReferenceException;
using Windows::Foundation::TypeName;
using Windows::Foundation::TypeOf;
using Windows::Foundation::unbox;
using Windows::UI::Xaml::UIElement;
using Windows::UI::Xaml::Controls::Frame;
using Windows::UI::Xaml::Controls::StackPanel;
using Windows::UI::Xaml::Navigation::NavigatedEventHandler;
using Windows::UI::Xaml::Navigation::NavigationEventArgs;
using Windows::UI::Xaml::Navigation::NavigationFailedEventArgs;
using Windows::UI::Xaml::Navigation::NavigationFailedEventHandler;

namespace {

using NavigationServiceTest = ShellTest;

// ---------------------------------------------------------------------------------------------
// Finding the frame

struct NonFrameContent {
    // Serves both as the suffix of the generated test name and as the text printed for the
    // parameter when a test fails.
    char const* name;
    friend void PrintTo(NonFrameContent const& c, std::ostream* os) { *os << c.name; }
    // A factory and not a finished element, because the table is built before any SetUp has
    // installed the headless host and reset the window.
    std::function<std::shared_ptr<UIElement>()> make;
};

class NavigationServiceFrameLookup : public ShellTest,
                                     public ::testing::WithParamInterface<NonFrameContent> {};

TEST_P(NavigationServiceFrameLookup, IsRetriedUntilAFrameIsFoundAndThenBindsToItOnce) {
    Window()->Content(GetParam().make());
    // A failed lookup must leave nothing held, otherwise the next read could not pick up the frame
    // placed below.
    EXPECT_EQ(NavigationService::Frame(), nullptr);
    EXPECT_EQ(NavigationServiceTestAccess::HeldFrame(), nullptr);

    // A type derived from Frame has to be accepted as a frame too.
    auto const frame = make<DerivedFrame>();
    Window()->Content(frame);
    EXPECT_EQ(NavigationService::Frame(), frame);
    // The second read must return the held frame without subscribing again, so the handler counts
    // below stay at 1 and don't grow to 2.
    EXPECT_EQ(NavigationService::Frame(), frame);
    EXPECT_EQ(Velt::Platform::ElementAccess::NavigatedHandlerCount(*frame), 1u);
    EXPECT_EQ(Velt::Platform::ElementAccess::NavigationFailedHandlerCount(*frame), 1u);

    // Bound for good: the window is not looked at again.
    Window()->Content(make<Frame>());
    EXPECT_EQ(NavigationService::Frame(), frame);
}

// The three rows are the ways a lookup can miss: no content at all, an element that is no frame,
// and a page that stands in the window directly without a frame around it.
INSTANTIATE_TEST_SUITE_P(
    Content, NavigationServiceFrameLookup,
    ::testing::Values(NonFrameContent{"Null", [] { return nullptr; }},
                      NonFrameContent{"Panel", [] { return make<StackPanel>(); }},
                      NonFrameContent{"Page", [] { return make<FirstPage>(); }}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(NavigationServiceTest,
       WritingTheFrameMovesTheSubscriptionsAndNullSendsTheNextReadBackToTheWindow) {
    auto const first = PlaceFrame();
    ASSERT_EQ(NavigationService::Frame(), first);

    // Writing the frame that is already held must leave one subscription of each kind, neither
    // doubling it nor dropping it.
    NavigationService::Frame(first);
    EXPECT_EQ(Velt::Platform::ElementAccess::NavigatedHandlerCount(*first), 1u);
    EXPECT_EQ(Velt::Platform::ElementAccess::NavigationFailedHandlerCount(*first), 1u);

    // This frame is never placed in the window, so reading it back proves that the written frame
    // takes precedence over the window's content.
    auto const second = make<Frame>();
    NavigationService::Frame(second);
    EXPECT_EQ(NavigationService::Frame(), second);
    EXPECT_EQ(Velt::Platform::ElementAccess::NavigatedHandlerCount(*first), 0u);
    EXPECT_EQ(Velt::Platform::ElementAccess::NavigationFailedHandlerCount(*first), 0u);
    EXPECT_EQ(Velt::Platform::ElementAccess::NavigatedHandlerCount(*second), 1u);
    EXPECT_EQ(Velt::Platform::ElementAccess::NavigationFailedHandlerCount(*second), 1u);

    // Null detaches the service from the held frame. The window still contains the first frame, so
    // the next read finds that one and subscribes to it again, bringing its count from 0 back to
    // 1.
    NavigationService::Frame(nullptr);
    EXPECT_EQ(Velt::Platform::ElementAccess::NavigatedHandlerCount(*second), 0u);
    EXPECT_EQ(Velt::Platform::ElementAccess::NavigationFailedHandlerCount(*second), 0u);
    EXPECT_EQ(NavigationService::Frame(), first);
    EXPECT_EQ(Velt::Platform::ElementAccess::NavigatedHandlerCount(*first), 1u);
}

TEST_F(NavigationServiceTest, WithoutAFrameEveryFrameOperationIsANullReference) {
    // Each operation is paired with its name so that a failure in the loop tells which one did not
    // throw.
    std::vector<std::pair<char const*, std::function<void()>>> const operations{
        {"CanGoBack", [] { NavigationService::CanGoBack(); }},
        {"CanGoForward", [] { NavigationService::CanGoForward(); }},
        {"GoBack", [] { NavigationService::GoBack(); }},
        {"GoForward", [] { NavigationService::GoForward(); }},
        {"Navigate", [] { NavigationService::Navigate(TypeOf<FirstPage>()); }},
    };
    // With a panel as content the lookup finds no frame, and each call must throw instead of
    // quietly returning false.
    Window()->Content(make<StackPanel>());
    for (auto const& [name, operation] : operations)
        EXPECT_THROW(operation(), NullReferenceException) << name;
}

// ---------------------------------------------------------------------------------------------
// Navigating

// A parameter as a row of the table describes it.
struct Param {
    // SameObject only makes sense for the second navigation of a row whose first one used Object.
    enum class Kind { Null, String, Object, SameObject } kind = Kind::Null;
    std::string text;
    static Param Null() { return {}; }
    static Param String(std::string text) { return {Kind::String, std::move(text)}; }
    // A fresh object, equal to nothing but itself.
    static Param Object() { return {Kind::Object, {}}; }
    // The very object used by the navigation before.
    static Param SameObject() { return {Kind::SameObject, {}}; }
};

// One row describes an optional first navigation, the request that follows it, and whether that
// request should get through to the frame.
struct SuppressionCase {
    char const* name;
    friend void PrintTo(SuppressionCase const& c, std::ostream* os) { *os << c.name; }
    std::optional<TypeName> shown; // what the frame shows before, navigated to through the service
    Param before;                  // and the parameter of that navigation
    TypeName requested;
    Param parameter;
    // Gives the expected return value and also decides whether a new page and a new last parameter
    // are expected.
    bool asksFrame;
};

class NavigationServiceSuppression : public ShellTest,
                                     public ::testing::WithParamInterface<SuppressionCase> {};

TEST_P(NavigationServiceSuppression, ReachesTheFrameUnlessTheSamePageWouldBeShownAgain) {
    auto const& row = GetParam();
    auto const frame = PlaceFrame();
    // The one object that both navigations of a row can share, which lets a row tell identity from
    // mere likeness of type.
    auto const earlier = make<PlainObject>();
    // Strings are boxed anew on each call, so two rows' worth of "a" are separate boxes and can
    // only match by value. Objects are told apart by identity.
    auto const makeParam = [&](Param const& p) -> std::shared_ptr<IInspectable> {
        switch (p.kind) {
        case Param::Kind::String:
            return box(p.text);
        case Param::Kind::Object:
            return make<PlainObject>();
        case Param::Kind::SameObject:
            return earlier;
        case Param::Kind::Null:
            break;
        }
        return nullptr;
    };

    std::shared_ptr<IInspectable> beforeParam;
    if (row.shown) {
        // An Object in the first navigation becomes the shared object, not a fresh one. In
        // SamePageSameObject both calls therefore pass the same pointer and the second is
        // suppressed; in SamePageOtherObject the second call gets a new PlainObject and goes
        // through.
        beforeParam = row.before.kind == Param::Kind::Object ? earlier : makeParam(row.before);
        ASSERT_TRUE(NavigationService::Navigate(*row.shown, beforeParam));
    }
    // Null when the row has no first navigation, since the frame is still empty then.
    auto const shownPage = frame->Content();

    auto const parameter = makeParam(row.parameter);
    bool const result = NavigationService::Navigate(row.requested, parameter);

    EXPECT_EQ(result, row.asksFrame);
    if (row.asksFrame) {
        // Compares instances, not types: going to FirstPage again with "A" after "a" must produce
        // a new page object of the same type.
        ASSERT_NE(frame->Content(), shownPage);
        EXPECT_EQ(TypeOf(*frame->Content()), row.requested);
        EXPECT_EQ(NavigationServiceTestAccess::LastParamUsed(), parameter);
    } else {
        EXPECT_EQ(frame->Content(), shownPage);
        // A suppressed request must not replace the remembered parameter. In SamePageNullParameter
        // it stays the box holding "a" although null was passed.
        EXPECT_EQ(NavigationServiceTestAccess::LastParamUsed(), beforeParam);
    }
}

// A request is suppressed only if its type is exactly that of the page shown and its parameter is
// null or equals the last one used. The rule is not symmetric: null after "a" is suppressed, "a"
// after null is not. String comparison respects case, and a derived page on show does not count as
// its base page.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationServiceSuppression,
    ::testing::Values(
        SuppressionCase{
            "EmptyFrameNullParameter", {}, {}, TypeOf<FirstPage>(), Param::Null(), true},
        SuppressionCase{"EmptyFrameString", {}, {}, TypeOf<FirstPage>(), Param::String("a"), true},
        SuppressionCase{"SamePageNullParameter", TypeOf<FirstPage>(), Param::String("a"),
                        TypeOf<FirstPage>(), Param::Null(), false},
        SuppressionCase{"SamePageEqualString", TypeOf<FirstPage>(), Param::String("a"),
                        TypeOf<FirstPage>(), Param::String("a"), false},
        SuppressionCase{"SamePageStringOfOtherCase", TypeOf<FirstPage>(), Param::String("a"),
                        TypeOf<FirstPage>(), Param::String("A"), true},
        SuppressionCase{"SamePageStringAfterNull", TypeOf<FirstPage>(), Param::Null(),
                        TypeOf<FirstPage>(), Param::String("a"), true},
        SuppressionCase{"SamePageEmptyStringAfterNull", TypeOf<FirstPage>(), Param::Null(),
                        TypeOf<FirstPage>(), Param::String(""), true},
        SuppressionCase{"SamePageSameObject", TypeOf<FirstPage>(), Param::Object(),
                        TypeOf<FirstPage>(), Param::SameObject(), false},
        SuppressionCase{"SamePageOtherObject", TypeOf<FirstPage>(), Param::Object(),
                        TypeOf<FirstPage>(), Param::Object(), true},
        SuppressionCase{"OtherPageNullParameter", TypeOf<FirstPage>(), Param::String("a"),
                        TypeOf<SecondPage>(), Param::Null(), true},
        SuppressionCase{"OtherPageEqualString", TypeOf<FirstPage>(), Param::String("a"),
                        TypeOf<SecondPage>(), Param::String("a"), true},
        SuppressionCase{"BasePageOfTheDerivedPageShown", TypeOf<DerivedFirstPage>(), Param::Null(),
                        TypeOf<FirstPage>(), Param::Null(), true}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(NavigationServiceTest, TheGenericFormNavigatesToItsTypeArgument) {
    auto const frame = PlaceFrame();
    EXPECT_TRUE(NavigationService::Navigate<SecondPage>(box("p")));
    EXPECT_EQ(TypeOf(*frame->Content()), TypeOf<SecondPage>());
    // The page is already shown and the newly boxed "p" equals the last parameter by value, so the
    // generic form suppresses the repeat as well.
    EXPECT_FALSE(NavigationService::Navigate<SecondPage>(box("p")));
}

TEST_F(NavigationServiceTest, ARefusedNavigationIsReportedByTheFrameAndKeepsTheLastParameter) {
    auto const frame = PlaceFrame();
    auto const first = box("first");
    ASSERT_TRUE(NavigationService::Navigate(TypeOf<FirstPage>(), first));

    std::vector<std::shared_ptr<NavigationFailedEventArgs>> failures;
    std::shared_ptr<IInspectable> sender;
    // Subscribed after the successful navigation; the only failure expected in the list is the one
    // raised by the refused request below.
    NavigationService::add_NavigationFailed(
        NavigationFailedEventHandler([&](std::shared_ptr<IInspectable> const& s,
                                         std::shared_ptr<NavigationFailedEventArgs> const& e) {
            sender = s;
            failures.push_back(e);
        }));

    EXPECT_FALSE(NavigationService::Navigate(TypeOf<UnknownPage>(), box("second")));

    // The first page is still on show, so its parameter has to remain the one that later requests
    // are compared with.
    EXPECT_EQ(NavigationServiceTestAccess::LastParamUsed(), first);
    ASSERT_EQ(failures.size(), 1u);
    // Subscribers see the frame as the sender, not the service.
    EXPECT_EQ(sender, frame);
    EXPECT_EQ(failures[0]->SourcePageType(), TypeOf<UnknownPage>());
    // Whether a failure is handled is the subscribers' call, not the service's.
    EXPECT_FALSE(failures[0]->Handled());
}

TEST_F(NavigationServiceTest, AFaultOfTheFrameReachesTheCallerAndKeepsTheLastParameter) {
    PlaceFrame();
    auto const first = box("first");
    ASSERT_TRUE(NavigationService::Navigate(TypeOf<FirstPage>(), first));

    // Unlike UnknownPage, FailingPage is registered, so the fault is an exception that passes
    // through the service to the caller instead of a false result. The parameter "second" must not
    // be remembered, because that navigation never completed.
    EXPECT_THROW(NavigationService::Navigate(TypeOf<FailingPage>(), box("second")), PageFault);
    EXPECT_EQ(NavigationServiceTestAccess::LastParamUsed(), first);
}

// ---------------------------------------------------------------------------------------------
// Back and forward

TEST_F(NavigationServiceTest, GoBackAsksTheFrameFirstAndGoesBackOnlyWhenItCan) {
    auto const frame = PlaceFrame();
    ASSERT_TRUE(NavigationService::Navigate(TypeOf<FirstPage>()));
    auto const firstPage = frame->Content();
    EXPECT_FALSE(NavigationService::CanGoBack());
    // With a single page there is nothing to go back to, so the call returns false and leaves the
    // page in place instead of throwing.
    EXPECT_FALSE(NavigationService::GoBack());
    EXPECT_EQ(frame->Content(), firstPage);

    ASSERT_TRUE(NavigationService::Navigate(TypeOf<SecondPage>()));
    auto const secondPage = frame->Content();
    EXPECT_TRUE(NavigationService::CanGoBack());
    EXPECT_TRUE(NavigationService::GoBack());
    // Going back brings up the same page instance as before, not merely another page of that type.
    EXPECT_EQ(frame->Content(), firstPage);
    EXPECT_FALSE(NavigationService::CanGoBack());

    // Going back has opened the way forward; going forward uses it up and shows the second page's
    // instance again.
    EXPECT_TRUE(NavigationService::CanGoForward());
    NavigationService::GoForward();
    EXPECT_EQ(frame->Content(), secondPage);
    EXPECT_FALSE(NavigationService::CanGoForward());
}

// ---------------------------------------------------------------------------------------------
// Events

TEST_F(NavigationServiceTest, TheFramesNavigationsReachTheSubscribersInOrderUntilTheyLeave) {
    auto const frame = PlaceFrame();
    std::vector<std::string> log;
    std::shared_ptr<NavigationEventArgs> seen;
    // Both handlers are named variables because they must be passed again when they are removed.
    NavigatedEventHandler const first([&](std::shared_ptr<IInspectable> const& sender,
                                          std::shared_ptr<NavigationEventArgs> const& e) {
        // Records whether the sender is the frame itself, so the log checks the origin of the
        // event along with the order of the calls.
        log.push_back(sender == frame ? "first from the frame" : "first from elsewhere");
        seen = e;
    });
    NavigatedEventHandler const second(
        [&](std::shared_ptr<IInspectable> const&, std::shared_ptr<NavigationEventArgs> const&) {
            log.push_back("second");
        });
    NavigationService::add_Navigated(first);
    NavigationService::add_Navigated(second);

    auto const parameter = box("p");
    ASSERT_TRUE(NavigationService::Navigate(TypeOf<FirstPage>(), parameter));
    // One navigation calls each subscriber once, in the order in which they subscribed.
    EXPECT_EQ(log, (std::vector<std::string>{"first from the frame", "second"}));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Content(), frame->Content());
    EXPECT_EQ(seen->Parameter(), parameter);

    NavigationService::remove_Navigated(first);
    ASSERT_TRUE(NavigationService::Navigate(TypeOf<SecondPage>()));
    // Only the remaining subscriber adds an entry for the second navigation, taking the log from 2
    // to 3.
    EXPECT_EQ(log, (std::vector<std::string>{"first from the frame", "second", "second"}));

    NavigationService::remove_Navigated(second);
    // FirstPage differs from the SecondPage now shown, so this navigation is not suppressed. The
    // log stays at 3 because nobody is subscribed any more, not because nothing happened.
    ASSERT_TRUE(NavigationService::Navigate(TypeOf<FirstPage>()));
    EXPECT_EQ(log.size(), 3u);
}

} // namespace
