/*
 * Tests the handler that shows a fixed page when nothing else is on display. The table drives two
 * tests: one asks CanHandle before and after the frame has content, the other runs HandleAsync and
 * compares the recorded navigation parameter with the expected one. Further tests cover
 * navigations that do nothing or fail, and a window with no frame. The handler works through the
 * static NavigationService, so a frame has to be placed before it is asked to navigate.
 */
#include "app/services/ShellTest.h"
#include "app/services/TestActivatedEventArgs.h"

#include "activation/DefaultActivationHandler.h"
#include "services/NavigationService.h"

#include "Windows.ApplicationModel.Activation.h"
#include "Windows.UI.Xaml.Controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace ShellTests;
using Velt::Desktop::Activation::DefaultActivationHandler;
using Velt::Desktop::Services::NavigationService;
using Velt::Desktop::Services::NavigationServiceTestAccess;
using Windows::ApplicationModel::Activation::LaunchActivatedEventArgs;
using Windows::Foundation::AsyncStatus;
using Windows::Foundation::box;
using Windows::Foundation::IAsyncAction;
using Windows::Foundation::IInspectable;
using Windows::Foundation::make;
using Windows::Foundation::NullReferenceException;
using Windows::Foundation::TypeName;
using Windows::Foundation::TypeOf;
using Windows::UI::Xaml::Controls::StackPanel;
using Windows::UI::Xaml::Navigation::NavigatedEventHandler;
using Windows::UI::Xaml::Navigation::NavigationEventArgs;

namespace {

// One activation and the navigation parameter expected from it. The arguments come from a factory,
// so each test gets a fresh object.
struct ActivationCase {
    char const* name;
    friend void PrintTo(ActivationCase const& c, std::ostream* os) { *os << c.name; }
    std::function<std::shared_ptr<IInspectable>()> args;
    std::optional<std::string> parameter; // the navigation parameter it leads to; nullopt is null
};

class DefaultActivationHandlerTest : public ShellTest,
                                     public ::testing::WithParamInterface<ActivationCase> {
protected:
    // Records the parameter of every navigation of the frame.
    void RecordNavigations(Windows::UI::Xaml::Controls::Frame& frame) {
        // The callback writes into the fixture through this. Navigations made before the
        // subscription are not recorded, so it has to come ahead of HandleAsync.
        frame.add_Navigated(
            NavigatedEventHandler([this](std::shared_ptr<IInspectable> const&,
                                         std::shared_ptr<NavigationEventArgs> const& e) {
                parameters.push_back(e->Parameter());
            }));
    }
    // Kept as the raw objects, not unboxed, so a test can tell a null parameter from a boxed
    // value.
    std::vector<std::shared_ptr<IInspectable>> parameters;
};

TEST_P(DefaultActivationHandlerTest, TakesAnyActivationOnlyWhileTheFrameIsEmpty) {
    auto const frame = PlaceFrame();
    auto const args = GetParam().args();
    // The expected answer follows from the type of the arguments: true for Launch and OtherKind,
    // false for the boxed string and for null.
    bool const isActivation = static_cast<bool>(
        Windows::Foundation::try_as<Windows::ApplicationModel::Activation::IActivatedEventArgs>(
            args));
    DefaultActivationHandler handler(TypeOf<FirstPage>());
    EXPECT_EQ(handler.CanHandle(args), isActivation);

    // SecondPage is not the handler's own page, so the refusal below shows that any content in the
    // frame counts. The assertion matters because a failed navigation would leave the frame empty.
    ASSERT_TRUE(NavigationService::Navigate(TypeOf<SecondPage>()));
    EXPECT_FALSE(handler.CanHandle(args));
}

TEST_P(DefaultActivationHandlerTest, ShowsItsPageWithTheLaunchArgumentsAsTheParameter) {
    auto const frame = PlaceFrame();
    RecordNavigations(*frame);
    DefaultActivationHandler handler(TypeOf<FirstPage>());

    // CanHandle is not consulted here. Null and NotActivationArguments, which it would refuse,
    // still show the page when handed straight to HandleAsync.
    auto const operation = handler.HandleAsync(GetParam().args());

    EXPECT_EQ(operation.Status(), AsyncStatus::Completed);
    ASSERT_NE(frame->Content(), nullptr);
    EXPECT_EQ(TypeOf(*frame->Content()), TypeOf<FirstPage>());
    // Exactly one navigation, which also makes the index below valid.
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(Windows::Foundation::try_unbox<std::string>(parameters[0]), GetParam().parameter);
    // try_unbox yields nullopt for a null pointer but also for a box of another type. This line
    // rules out the second: OtherKind must lead to a parameter that is really null.
    EXPECT_EQ(parameters[0] == nullptr, !GetParam().parameter.has_value());
}

// LaunchWithoutArguments differs from OtherKind in that a launch still leads to a boxed string,
// while other kinds lead to a null parameter.
INSTANTIATE_TEST_SUITE_P(
    Args, DefaultActivationHandlerTest,
    ::testing::Values(
        ActivationCase{"Launch", [] { return std::make_shared<LaunchActivatedEventArgs>("S"); },
                       "S"},
        ActivationCase{"LaunchWithoutArguments",
                       [] { return std::make_shared<LaunchActivatedEventArgs>(); }, ""},
        ActivationCase{"OtherKind", [] { return std::make_shared<TestActivatedEventArgs>(); },
                       std::nullopt},
        ActivationCase{"NotActivationArguments", [] { return box("S"); }, std::nullopt},
        ActivationCase{"Null", [] { return nullptr; }, std::nullopt}),
    [](auto const& info) { return std::string(info.param.name); });

using DefaultActivationHandlerNavigation = ShellTest;

// Both cases begin with FirstPage on display. Asking for it again is suppressed and asking for
// UnknownPage is refused; neither may change the content or turn the operation into an error.
TEST_F(DefaultActivationHandlerNavigation,
       ASuppressedOrRefusedNavigationStillCompletesTheHandling) {
    std::vector<std::pair<char const*, TypeName>> const cases{
        {"suppressed: the page is shown already", TypeOf<FirstPage>()},
        {"refused: the application does not know the page", TypeOf<UnknownPage>()},
    };
    for (auto const& [name, page] : cases) {
        // The navigation service is static, so without the reset the second case would start with
        // the state left by the first.
        NavigationServiceTestAccess::Reset();
        auto const frame = PlaceFrame();
        ASSERT_TRUE(NavigationService::Navigate(TypeOf<FirstPage>()));
        // Holding the page keeps its address from being reused, so the comparison below can't
        // match a new page by chance.
        auto const shown = frame->Content();

        // The handler is a temporary that is gone after this statement, while its operation is
        // still read below.
        auto const operation =
            DefaultActivationHandler(page).HandleAsync(std::make_shared<TestActivatedEventArgs>());

        EXPECT_EQ(operation.Status(), AsyncStatus::Completed) << name;
        EXPECT_EQ(frame->Content(), shown) << name;
    }
}

TEST_F(DefaultActivationHandlerNavigation, AFaultOfTheNavigationIsCarriedByTheOperation) {
    PlaceFrame();
    DefaultActivationHandler handler(TypeOf<FailingPage>());
    IAsyncAction operation;
    // The call itself must not throw. The page's fault comes out of GetResults with its own type,
    // PageFault.
    EXPECT_NO_THROW(operation =
                        handler.HandleAsync(std::make_shared<LaunchActivatedEventArgs>("S")));
    EXPECT_EQ(operation.Status(), AsyncStatus::Error);
    EXPECT_THROW(operation.GetResults(), PageFault);
}

TEST_F(DefaultActivationHandlerNavigation, AWindowWithoutAFrameIsANullReferenceWhenAsked) {
    // The window's content is a panel instead of a frame. Making the handler must still succeed,
    // as that happens outside EXPECT_THROW. The fault appears when CanHandle looks at the frame,
    // and it reaches the caller directly because CanHandle returns a plain bool with no operation
    // to carry it.
    Window()->Content(make<StackPanel>());
    DefaultActivationHandler handler(TypeOf<FirstPage>());
    EXPECT_THROW(handler.CanHandle(std::make_shared<LaunchActivatedEventArgs>()),
                 NullReferenceException);
}

} // namespace
