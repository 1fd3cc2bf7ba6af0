/*
 * Checks the activation handler base by subclassing it: how it narrows incoming arguments to its
 * template type, and how it wraps the subclass's handling in an operation. The parameterised tests
 * send one table of arguments through CanHandle and HandleAsync and compare what reached the
 * internal steps with the flags in the table. The remaining tests swap the handling step for one
 * that throws or waits and watch the returned operation. The fixture gives the test's thread a
 * dispatcher queue, which the waiting test has to run by hand before it reads a status.
 */
#include "app/services/TestActivatedEventArgs.h"

#include "activation/ActivationHandler.h"

#include "Windows.ApplicationModel.Activation.h"
#include "Windows.Foundation.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace ShellTests;
using Velt::Desktop::Activation::ActivationHandler;
using Windows::ApplicationModel::Activation::IActivatedEventArgs;
using Windows::ApplicationModel::Activation::LaunchActivatedEventArgs;
using Windows::Foundation::AsyncCompletion;
using Windows::Foundation::AsyncStatus;
using Windows::Foundation::box;
using Windows::Foundation::DispatcherQueue;
using Windows::Foundation::IAsyncAction;
using Windows::Foundation::IInspectable;
using Windows::Foundation::InvalidOperationException;
using Windows::Foundation::make;

namespace {

class ActivationHandlerTest : public ::testing::Test {
protected:
    // The queue belongs to the thread, not to the fixture, so TearDown has to reset it or the next
    // test on this thread would meet the old one.
    void SetUp() override { dispatcher = DispatcherQueue::CreateOnCurrentThread(); }
    void TearDown() override { DispatcherQueue::ResetCurrentThread(); }
    std::shared_ptr<DispatcherQueue> dispatcher;
};

// The co_return makes this a coroutine that ends without suspending, so its operation can be
// checked as Completed without running the dispatcher.
IAsyncAction Done() {
    co_return;
}

// Narrows to any activation arguments, and records what reaches its two internal steps.
class RecordingHandler final : public ActivationHandler<IActivatedEventArgs> {
public:
    bool answer = false;
    // Must hold a callable whenever HandleAsync is used, since calling an empty std::function
    // throws std::bad_function_call.
    std::function<IAsyncAction()> handle = Done;
    std::vector<std::shared_ptr<IActivatedEventArgs>> canHandleSaw;
    std::vector<std::shared_ptr<IActivatedEventArgs>> handleSaw;

protected:
    bool CanHandleInternal(std::shared_ptr<IActivatedEventArgs> const& args) override {
        canHandleSaw.push_back(args);
        return answer;
    }
    IAsyncAction HandleInternalAsync(std::shared_ptr<IActivatedEventArgs> args) override {
        // Recorded before the step runs, so the arguments are kept even when handle throws.
        handleSaw.push_back(args);
        return handle();
    }
};

// Narrows to launches, and overrides only what it must.
class LaunchOnlyHandler final : public ActivationHandler<LaunchActivatedEventArgs> {
protected:
    IAsyncAction HandleInternalAsync(std::shared_ptr<LaunchActivatedEventArgs>) override {
        return Done();
    }
};

struct ArgsCase {
    char const* name;
    friend void PrintTo(ArgsCase const& c, std::ostream* os) { *os << c.name; }
    // A factory, so each test builds its own arguments while it runs instead of sharing one object
    // made at registration.
    std::function<std::shared_ptr<IInspectable>()> make;
    bool isActivatedEventArgs;
    // Can be true only together with isActivatedEventArgs, because launch arguments are themselves
    // activation arguments.
    bool isLaunch;
};

class ActivationHandlerNarrowing : public ActivationHandlerTest,
                                   public ::testing::WithParamInterface<ArgsCase> {};

TEST_P(ActivationHandlerNarrowing, CanHandleAsksTheHandlerOnlyForItsOwnKindOfArguments) {
    auto const args = GetParam().make();
    RecordingHandler handler;
    handler.answer = false;

    EXPECT_FALSE(handler.CanHandle(args));
    // The first call returns false for every case and so can't tell a refusal by type from the
    // handler's own answer. With answer set to true, only the type can still cause a refusal:
    // Launch now gives true, BoxedString stays false.
    handler.answer = true;
    EXPECT_EQ(handler.CanHandle(args), GetParam().isActivatedEventArgs);
    // Two entries because CanHandle was called twice, and none when the type did not fit, as the
    // handler must not be asked then. The shared pointers compare by address, so the very same
    // object has to arrive.
    auto const expected = GetParam().isActivatedEventArgs
                              ? std::vector{Windows::Foundation::try_as<IActivatedEventArgs>(args),
                                            Windows::Foundation::try_as<IActivatedEventArgs>(args)}
                              : std::vector<std::shared_ptr<IActivatedEventArgs>>{};
    EXPECT_EQ(handler.canHandleSaw, expected);

    // The default answer of a handler that leaves CanHandleInternal alone.
    EXPECT_EQ(LaunchOnlyHandler().CanHandle(args), GetParam().isLaunch);
}

TEST_P(ActivationHandlerNarrowing, HandleAsyncHandsOnItsOwnKindOfArgumentsAndNullForAnyOther) {
    auto const args = GetParam().make();
    RecordingHandler handler;

    auto const operation = handler.HandleAsync(args);

    EXPECT_EQ(operation.Status(), AsyncStatus::Completed);
    // One entry is expected even for Null and BoxedString: the handling step still runs and gets a
    // null pointer. The assertion also guards the index below.
    ASSERT_EQ(handler.handleSaw.size(), 1u);
    EXPECT_EQ(handler.handleSaw[0], GetParam().isActivatedEventArgs
                                        ? Windows::Foundation::try_as<IActivatedEventArgs>(args)
                                        : nullptr);
}

// OtherKind sets the two flags apart: RecordingHandler accepts it, LaunchOnlyHandler does not. The
// short names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Args, ActivationHandlerNarrowing,
    ::testing::Values(ArgsCase{"Null", [] { return nullptr; }, false, false},
                      ArgsCase{"PlainObject", [] { return make<PlainObject>(); }, false, false},
                      ArgsCase{"BoxedString", [] { return box("launch"); }, false, false},
                      ArgsCase{"Launch",
                               [] { return std::make_shared<LaunchActivatedEventArgs>("x"); }, true,
                               true},
                      ArgsCase{"OtherKind",
                               [] { return std::make_shared<TestActivatedEventArgs>(); }, true,
                               false}),
    [](auto const& info) { return std::string(info.param.name); });

// The co_return is never reached, but it makes the function a coroutine. The exception therefore
// ends up in the returned operation instead of leaving the call.
IAsyncAction FailInside() {
    throw InvalidOperationException("inside the operation");
    co_return;
}

TEST_F(ActivationHandlerTest, AFaultOfTheHandlingIsCarriedByTheOperationAndNeverThrownByTheCall) {
    // The first lambda has no co_return, so it is a plain function and throws before any operation
    // exists. Both kinds of fault must look the same to the caller.
    std::vector<std::pair<char const*, std::function<IAsyncAction()>>> const faults{
        {"thrown before an operation exists",
         []() -> IAsyncAction { throw InvalidOperationException("before"); }},
        {"carried by the inner operation", FailInside},
    };
    for (auto const& [name, fault] : faults) {
        RecordingHandler handler;
        handler.handle = fault;
        // Declared outside the macro, since the checks after the call need it.
        IAsyncAction operation;
        EXPECT_NO_THROW(operation = handler.HandleAsync(std::make_shared<TestActivatedEventArgs>()))
            << name;
        EXPECT_EQ(operation.Status(), AsyncStatus::Error) << name;
        EXPECT_THROW(operation.GetResults(), InvalidOperationException) << name;
    }
}

TEST_F(ActivationHandlerTest, HandleAsyncCompletesOnlyWhenTheInnerOperationHas) {
    AsyncCompletion<bool> gate;
    RecordingHandler handler;
    // The waiting coroutine reaches gate through the lambda object, which therefore has to outlive
    // it. handler.handle keeps that object until the test ends.
    handler.handle = [&gate]() -> IAsyncAction { co_await gate.Operation(); };

    auto const operation = handler.HandleAsync(std::make_shared<TestActivatedEventArgs>());
    // Running the queue dry first shows that the operation waits for the gate and not just for a
    // queued step.
    dispatcher->RunUntilIdle();
    EXPECT_EQ(operation.Status(), AsyncStatus::Started);

    gate.SetResult(true);
    dispatcher->RunUntilIdle();
    EXPECT_EQ(operation.Status(), AsyncStatus::Completed);
}

} // namespace
