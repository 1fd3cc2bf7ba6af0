/*
 * Drives ActivationService::ActivateAsync and pins down the order of its steps. Interactive
 * arguments first give an empty window its content, from the shell or a new frame. The special
 * handlers are then asked in turn until one accepts, and its operation is awaited. After that the
 * default handler navigates an empty frame to the page, and the window is activated. Arguments are
 * remembered only by an activation that completes, and errors end up in the returned operation
 * instead of being thrown. The last tests cover the service's own handler sequence and its two
 * keyboard accelerators.
 */
#include "app/services/RecordingHandler.h"
#include "app/services/ShellTest.h"
#include "app/services/TestActivatedEventArgs.h"

#include "services/ActivationService.h"
#include "services/NavigationService.h"

#include "Windows.ApplicationModel.Activation.h"
#include "Windows.UI.Xaml.Controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

using namespace ShellTests;
using Velt::Desktop::Services::ActivationService;
using Velt::Desktop::Services::ActivationServiceTestAccess;
using Velt::Desktop::Services::NavigationService;
using Velt::Desktop::Services::NavigationServiceTestAccess;
using Windows::ApplicationModel::Activation::LaunchActivatedEventArgs;
using Windows::Foundation::AsyncCompletion;
using Windows::Foundation::AsyncStatus;
using Windows::Foundation::box;
using Windows::Foundation::IAsyncAction;
using Windows::Foundation::IInspectable;
using Windows::Foundation::InvalidOperationException;
using Windows::Foundation::Lazy;
using Windows::Foundation::make;
using Windows::Foundation::NotSupportedException;
using Windows::Foundation::NullReferenceException;
using Windows::Foundation::try_as;
using Windows::Foundation::TypeName;
using Windows::Foundation::TypeOf;
using Windows::Foundation::unbox;
using Windows::System::VirtualKey;
using Windows::System::VirtualKeyModifiers;
using Windows::UI::Xaml::UIElement;
using Windows::UI::Xaml::Controls::Frame;
using Windows::UI::Xaml::Controls::StackPanel;
using Windows::UI::Xaml::Navigation::NavigatedEventHandler;
using Windows::UI::Xaml::Navigation::NavigationEventArgs;

namespace {

using Strings = std::vector<std::string>;
using Shell = Lazy<std::shared_ptr<UIElement>>;

// Handlers and the navigation listener write into one log, so comparing a single list proves the
// order between them. Window changes are recorded apart, by the presenter, as "content" and
// "activate".
class ActivationServiceTest : public ShellTest {
protected:
    // Without a shell the service has to make the frame itself; the page is what the default
    // handler navigates to.
    std::shared_ptr<ActivationService> Service(std::optional<Shell> shell = std::nullopt,
                                               TypeName page = TypeOf<FirstPage>()) {
        return std::make_shared<ActivationService>(app, page, std::move(shell));
    }
    std::shared_ptr<RecordingHandler> Handler(std::string name, bool canHandle) {
        return std::make_shared<RecordingHandler>(std::move(name), log, canHandle);
    }
    // A shell that counts how often its value is made.
    Shell CountingShell(std::function<std::shared_ptr<UIElement>()> element) {
        // The factory counts its runs, not the reads of the value, so 0 proves that the service
        // never asked for the shell and 1 that it did.
        return Shell([this, element] {
            ++shellCreated;
            return element();
        });
    }
    std::shared_ptr<Frame> WindowFrame() { return try_as<Frame>(Window()->Content()); }
    Strings const& PresenterEvents() { return host->Presenter().Events(); }
    // Describes what the window shows, for the log of a handler asked about it.
    std::string WindowState() {
        // WindowFrame gives null both for an empty window and for content that is no frame, so the
        // raw content has to be looked at to tell the two apart.
        auto const frame = WindowFrame();
        if (!frame)
            return Window()->Content() ? "(other content)" : "(no content)";
        return frame->Content() ? "(frame with a page)" : "(empty frame)";
    }
    void LogNavigations() {
        NavigationService::add_Navigated(
            NavigatedEventHandler([this](std::shared_ptr<IInspectable> const&,
                                         std::shared_ptr<NavigationEventArgs> const& e) {
                // A parameter that is no string is logged as null. The activation count is read
                // while the navigation is being reported, so "(window not active)" proves that the
                // page was shown before the window was activated.
                auto const parameter = Windows::Foundation::try_unbox<std::string>(e->Parameter());
                log.push_back("navigated " + (parameter ? "\"" + *parameter + "\"" : "null") +
                              (host->Presenter().ActivateCount() ? " (window active)"
                                                                 : " (window not active)"));
            }));
    }

    Strings log;
    int shellCreated = 0;
};

// ---------------------------------------------------------------------------------------------
// Interactive activations

TEST_F(ActivationServiceTest, ALaunchGivesTheEmptyWindowAFrameRunsTheHandlersAndThenActivatesIt) {
    // The first handler describes the window when asked, and its "(empty frame)" shows that the
    // frame is placed before any handler runs. Acceptance by the second ends the search, so the
    // third leaves no entry, yet the default handler still navigates afterwards.
    auto const declines = Handler("declines", false);
    declines->observe = [this] { return WindowState(); };
    auto const takes = Handler("takes", true);
    auto const neverAsked = Handler("neverAsked", true);
    ActivationServiceTestAccess::SpecialHandlers({declines, takes, neverAsked});
    LogNavigations();
    auto const service = Service();
    auto const args = std::make_shared<LaunchActivatedEventArgs>("S");

    auto const operation = service->ActivateAsync(args);

    EXPECT_EQ(operation.Status(), AsyncStatus::Completed);
    EXPECT_EQ(log, (Strings{"declines.CanHandle (empty frame)", "takes.CanHandle",
                            "takes.HandleAsync", "navigated \"S\" (window not active)"}));
    // The same object is seen twice because CanHandle and HandleAsync each receive it.
    EXPECT_EQ(takes->argsSeen, (std::vector<std::shared_ptr<IInspectable>>{args, args}));
    EXPECT_EQ(PresenterEvents(), (Strings{"content", "activate"}));
    auto const frame = WindowFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(TypeOf(*frame->Content()), TypeOf<FirstPage>());
    EXPECT_EQ(NavigationService::Frame(), frame);
    EXPECT_EQ(ActivationServiceTestAccess::LastActivationArgs(*service), args);
}

struct LaterActivation {
    char const* name;
    // GoogleTest finds this through the argument's type and prints the case's name in its messages
    // instead of the object's bytes.
    friend void PrintTo(LaterActivation const& c, std::ostream* os) { *os << c.name; }
    // Called inside the test, so the arguments are made when the fixture already exists, not when
    // the list of cases is built.
    std::function<std::shared_ptr<IInspectable>()> args;
};

class ActivationServiceLaterActivation : public ActivationServiceTest,
                                         public ::testing::WithParamInterface<LaterActivation> {};

TEST_P(ActivationServiceLaterActivation, KeepsThePageShownAndOnlyActivatesTheWindowAgain) {
    // Were this shell used, a panel would replace the frame, which both the content check and the
    // count would show.
    auto const service = Service(CountingShell([] { return make<StackPanel>(); }));
    // The shell is only for an empty window; the first launch finds a frame there already.
    auto const frame = PlaceFrame();
    ASSERT_EQ(service->ActivateAsync(std::make_shared<LaunchActivatedEventArgs>("first")).Status(),
              AsyncStatus::Completed);
    auto const page = frame->Content();
    ASSERT_NE(page, nullptr);

    auto const args = GetParam().args();
    EXPECT_EQ(service->ActivateAsync(args).Status(), AsyncStatus::Completed);

    EXPECT_EQ(Window()->Content(), frame);
    EXPECT_EQ(frame->Content(), page);
    // A second navigation would have left an entry to go back to, so this rules out even one that
    // shows the same kind of page.
    EXPECT_FALSE(frame->CanGoBack());
    EXPECT_EQ(shellCreated, 0);
    // One activation of the window for each of the two calls.
    EXPECT_EQ(host->Presenter().ActivateCount(), 2);
    EXPECT_EQ(ActivationServiceTestAccess::LastActivationArgs(*service), args);
}

// The second kind shows that keeping the page does not depend on the arguments being those of a
// launch.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ActivationServiceLaterActivation,
    ::testing::Values(
        LaterActivation{"Launch",
                        [] { return std::make_shared<LaunchActivatedEventArgs>("second"); }},
        LaterActivation{"OtherKind", [] { return std::make_shared<TestActivatedEventArgs>(); }}),
    [](auto const& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Arguments that are not activation arguments

struct NonInteractive {
    char const* name;
    friend void PrintTo(NonInteractive const& c, std::ostream* os) { *os << c.name; }
    std::function<std::shared_ptr<IInspectable>()> args;
};

class ActivationServiceNonInteractive : public ActivationServiceTest,
                                        public ::testing::WithParamInterface<NonInteractive> {};

TEST_P(ActivationServiceNonInteractive,
       AreOfferedToTheSpecialHandlersAndRememberedButLeaveTheWindowAlone) {
    auto const probe = Handler("probe", false);
    ActivationServiceTestAccess::SpecialHandlers({probe});
    auto const service = Service(CountingShell([] { return make<Frame>(); }));
    // Leaves something other than null remembered. Without it the null case would pass at the end
    // even if the service had skipped remembering its arguments.
    ASSERT_EQ(service->ActivateAsync(box("earlier")).Status(), AsyncStatus::Completed);
    auto const args = GetParam().args();

    EXPECT_EQ(service->ActivateAsync(args).Status(), AsyncStatus::Completed);

    EXPECT_EQ(probe->argsSeen.back(), args);
    // One question for the earlier arguments and one for the case's own; the handler declines both
    // times, so HandleAsync does not appear.
    EXPECT_EQ(log, (Strings{"probe.CanHandle", "probe.CanHandle"}));
    EXPECT_EQ(Window()->Content(), nullptr);
    EXPECT_TRUE(PresenterEvents().empty());
    // The window is empty, which would call for the shell in an interactive activation, but these
    // arguments do not get that far.
    EXPECT_EQ(shellCreated, 0);
    EXPECT_EQ(ActivationServiceTestAccess::LastActivationArgs(*service), args);
}

INSTANTIATE_TEST_SUITE_P(
    Args, ActivationServiceNonInteractive,
    ::testing::Values(NonInteractive{"Null", [] { return nullptr; }},
                      NonInteractive{"PlainObject", [] { return make<PlainObject>(); }},
                      NonInteractive{"BoxedString", [] { return box("launch-like"); }}),
    [](auto const& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The shell

TEST_F(ActivationServiceTest, AShellThatYieldsNothingLeavesTheWindowToANewFrame) {
    auto const service = Service(CountingShell([] { return nullptr; }));
    EXPECT_EQ(service->ActivateAsync(std::make_shared<LaunchActivatedEventArgs>()).Status(),
              AsyncStatus::Completed);
    // The shell was asked once, and its null counts as having no shell: a new frame takes its
    // place and the activation goes on as usual.
    EXPECT_EQ(shellCreated, 1);
    auto const frame = WindowFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(TypeOf(*frame->Content()), TypeOf<FirstPage>());
    EXPECT_EQ(PresenterEvents(), (Strings{"content", "activate"}));
}

TEST_F(ActivationServiceTest, AShellThatIsAFrameBecomesTheContentAndShowsThePage) {
    // A class derived from Frame must be accepted as the frame to navigate. The arguments are not
    // those of a launch, so this also shows that an empty frame gets its page for other
    // interactive kinds.
    auto const shellFrame = make<DerivedFrame>();
    auto const service = Service(CountingShell([shellFrame] { return shellFrame; }));
    EXPECT_EQ(service->ActivateAsync(std::make_shared<TestActivatedEventArgs>()).Status(),
              AsyncStatus::Completed);
    EXPECT_EQ(Window()->Content(), shellFrame);
    EXPECT_EQ(TypeOf(*shellFrame->Content()), TypeOf<FirstPage>());
    EXPECT_EQ(PresenterEvents(), (Strings{"content", "activate"}));
}

TEST_F(ActivationServiceTest,
       AShellThatIsNoFrameBecomesTheContentButLeavesTheDefaultHandlerNoFrame) {
    auto const panel = make<StackPanel>();
    auto const service = Service(CountingShell([panel] { return panel; }));
    // Declared outside the macro so that the operation can be examined after the check that the
    // call itself does not throw.
    IAsyncAction operation;
    EXPECT_NO_THROW(operation =
                        service->ActivateAsync(std::make_shared<LaunchActivatedEventArgs>()));
    EXPECT_EQ(operation.Status(), AsyncStatus::Error);
    EXPECT_THROW(operation.GetResults(), NullReferenceException);
    // The failure does not undo the earlier step: the panel stays in the window, which is never
    // activated.
    EXPECT_EQ(Window()->Content(), panel);
    EXPECT_EQ(PresenterEvents(), (Strings{"content"}));
    EXPECT_EQ(ActivationServiceTestAccess::LastActivationArgs(*service), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Failures and waiting

struct HandlerFailure {
    char const* name;
    friend void PrintTo(HandlerFailure const& c, std::ostream* os) { *os << c.name; }
    // Applied to the accepting handler before the activation, to make it fail at one particular
    // step.
    std::function<void(RecordingHandler&)> arrange;
    Strings log;
    // A case that leaves this out expects InvalidOperationException; only the empty operation
    // names another type.
    std::type_index error = typeid(InvalidOperationException);
};

class ActivationServiceHandlerFailure : public ActivationServiceTest,
                                        public ::testing::WithParamInterface<HandlerFailure> {};

TEST_P(ActivationServiceHandlerFailure,
       EndsTheActivationBeforeTheDefaultHandlerAndTheWindowActivation) {
    auto const service = Service();
    // A boxed string is not interactive, so this activation leaves the window empty and the
    // "content" event below belongs to the failing one. It also gives the service a remembered
    // value that the failure must not replace.
    auto const earlier = box("earlier");
    ASSERT_EQ(service->ActivateAsync(earlier).Status(), AsyncStatus::Completed);
    auto const declines = Handler("declines", false);
    auto const failing = Handler("failing", true);
    GetParam().arrange(*failing);
    auto const neverAsked = Handler("neverAsked", true);
    ActivationServiceTestAccess::SpecialHandlers({declines, failing, neverAsked});

    IAsyncAction operation;
    EXPECT_NO_THROW(operation =
                        service->ActivateAsync(std::make_shared<LaunchActivatedEventArgs>("S")));

    EXPECT_EQ(operation.Status(), AsyncStatus::Error);
    try {
        operation.GetResults();
        ADD_FAILURE() << "no error";
    } catch (std::exception const& e) {
        // Caught by reference, the exception keeps its real type, and typeid compares exactly
        // that: a class derived from the expected one would not match.
        EXPECT_EQ(std::type_index(typeid(e)), GetParam().error) << e.what();
    }
    EXPECT_EQ(log, GetParam().log);
    auto const frame = WindowFrame();
    ASSERT_NE(frame, nullptr);
    // The frame was placed before the handlers were asked, but it is still empty because the
    // default handler was not reached.
    EXPECT_EQ(frame->Content(), nullptr);
    EXPECT_EQ(PresenterEvents(), (Strings{"content"}));
    EXPECT_EQ(ActivationServiceTestAccess::LastActivationArgs(*service), earlier);
}

IAsyncAction FailAsync() {
    throw InvalidOperationException("handling failed");
    // Never reached, but it makes the function a coroutine. Without it the exception would leave
    // the call directly instead of being stored in the returned action.
    co_return;
}

// The last two cases produce the same log, since the handler is called in both; only the type of
// the error tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Steps, ActivationServiceHandlerFailure,
    ::testing::Values(
        HandlerFailure{"CanHandle",
                       [](RecordingHandler& h) { h.canHandleThrows = true; },
                       {"declines.CanHandle", "failing.CanHandle"}},
        HandlerFailure{"HandleAsync",
                       [](RecordingHandler& h) { h.handle = FailAsync; },
                       {"declines.CanHandle", "failing.CanHandle", "failing.HandleAsync"}},
        // A handler that hands back no operation at all fails like one that failed.
        HandlerFailure{"EmptyOperation",
                       [](RecordingHandler& h) { h.handle = [] { return IAsyncAction(); }; },
                       {"declines.CanHandle", "failing.CanHandle", "failing.HandleAsync"},
                       typeid(NullReferenceException)}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(ActivationServiceTest, AFailingDefaultHandlerFailsTheActivationBeforeTheWindowIsActivated) {
    // Here the special handlers are not involved: the page itself fails while the default handler
    // navigates to it.
    auto const service = Service(std::nullopt, TypeOf<FailingPage>());
    IAsyncAction operation;
    EXPECT_NO_THROW(operation =
                        service->ActivateAsync(std::make_shared<LaunchActivatedEventArgs>()));
    EXPECT_THROW(operation.GetResults(), PageFault);
    EXPECT_EQ(PresenterEvents(), (Strings{"content"}));
    EXPECT_EQ(ActivationServiceTestAccess::LastActivationArgs(*service), nullptr);
}

TEST_F(ActivationServiceTest, AHandlerStillRunningHoldsTheRestOfTheActivationBack) {
    AsyncCompletion<bool> gate;
    auto const waits = Handler("waits", true);
    // A coroutine lambda reads its captures through the lambda object, so the copy stored in the
    // handler has to live until the gate opens. The test holds the handler to its end, and the
    // gate is declared before it.
    waits->handle = [&gate]() -> IAsyncAction { co_await gate.Operation(); };
    ActivationServiceTestAccess::SpecialHandlers({waits});
    LogNavigations();
    auto const service = Service();
    auto const args = std::make_shared<LaunchActivatedEventArgs>("S");

    auto const operation = service->ActivateAsync(args);
    host->RunUntilIdle();
    // With the queue run dry the operation is still unfinished, so it really waits for the handler
    // and not merely for queued work. The frame is already in the window, but navigation,
    // activation and remembering are all held back.
    EXPECT_EQ(operation.Status(), AsyncStatus::Started);
    EXPECT_EQ(log, (Strings{"waits.CanHandle", "waits.HandleAsync"}));
    EXPECT_EQ(ActivationServiceTestAccess::LastActivationArgs(*service), nullptr);
    EXPECT_EQ(PresenterEvents(), (Strings{"content"}));

    gate.SetResult(true);
    // Lets whatever was waiting for the gate run to its end before the results are checked.
    host->RunUntilIdle();
    EXPECT_EQ(operation.Status(), AsyncStatus::Completed);
    EXPECT_EQ(log.back(), "navigated \"S\" (window not active)");
    EXPECT_EQ(PresenterEvents(), (Strings{"content", "activate"}));
    EXPECT_EQ(ActivationServiceTestAccess::LastActivationArgs(*service), args);
}

// ---------------------------------------------------------------------------------------------
// The handler sequence

TEST_F(ActivationServiceTest, TheHandlerSequenceIsEmptyEveryTimeAndCannotBeRestarted) {
    auto const service = Service();
    // Two enumerators are taken from one sequence to show that each starts for itself. Current is
    // null before and after the failed MoveNext, so reading it on the empty sequence does not
    // throw.
    auto const handlers = ActivationServiceTestAccess::GetActivationHandlers(*service);
    auto first = handlers.GetEnumerator();
    auto second = handlers.GetEnumerator();
    EXPECT_EQ(first.Current(), nullptr);
    EXPECT_FALSE(first.MoveNext());
    EXPECT_EQ(first.Current(), nullptr);
    EXPECT_FALSE(second.MoveNext());
    EXPECT_THROW(first.Reset(), NotSupportedException);
    first.Dispose();
    EXPECT_FALSE(
        ActivationServiceTestAccess::GetActivationHandlers(*service).GetEnumerator().MoveNext());
}

// ---------------------------------------------------------------------------------------------
// Keyboard accelerators

TEST_F(ActivationServiceTest, TheAcceleratorsAreMadeOnceWithTheirKeys) {
    auto const& altLeft = ActivationService::AltLeftKeyboardAccelerator();
    auto const& back = ActivationService::BackKeyboardAccelerator();
    ASSERT_NE(altLeft, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(altLeft, back);
    // Asking again must give the same object, not an equal one.
    EXPECT_EQ(ActivationService::AltLeftKeyboardAccelerator(), altLeft);
    EXPECT_EQ(ActivationService::BackKeyboardAccelerator(), back);
    EXPECT_EQ(altLeft->Key(), VirtualKey::Left);
    // Menu is the platform's name for the Alt key.
    EXPECT_EQ(altLeft->Modifiers(), VirtualKeyModifiers::Menu);
    EXPECT_EQ(back->Key(), VirtualKey::GoBack);
    EXPECT_EQ(back->Modifiers(), VirtualKeyModifiers::None);
}

TEST_F(ActivationServiceTest, AnAcceleratorGoesBackWhenTheFrameCanAndSaysWhetherItDid) {
    for (auto const& accelerator : {ActivationService::AltLeftKeyboardAccelerator(),
                                    ActivationService::BackKeyboardAccelerator()}) {
        // Each accelerator gets its own round, with the navigation service reset and a frame
        // placed anew.
        NavigationServiceTestAccess::Reset();
        auto const frame = PlaceFrame();
        ASSERT_TRUE(NavigationService::Navigate(TypeOf<FirstPage>()));
        auto const firstPage = frame->Content();

        // With a single page there is nothing to go back to, so the key press is reported as not
        // handled and the page stays.
        EXPECT_FALSE(accelerator->Invoke()->Handled());
        EXPECT_EQ(frame->Content(), firstPage);

        ASSERT_TRUE(NavigationService::Navigate(TypeOf<SecondPage>()));
        // The second page leaves the first one to go back to. Going back brings the very same page
        // object, not a new one of its type.
        EXPECT_TRUE(accelerator->Invoke()->Handled());
        EXPECT_EQ(frame->Content(), firstPage);
    }
}

} // namespace
