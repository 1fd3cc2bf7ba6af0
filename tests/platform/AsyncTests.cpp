/*
 * Checks when coroutines start, on which thread they resume and how their failures travel. The
 * fixture gives the test thread a dispatcher: completing an awaited operation on that thread
 * resumes the waiter at once, while completing it elsewhere queues the continuation until
 * RunUntilIdle. A failure is stored in the operation and thrown again by GetResults or co_await; a
 * fire_and_forget coroutine has no operation to hold it, so it lands in the dispatcher's list of
 * unhandled errors. Lazy is tested on its own, without a dispatcher.
 */
#include "Windows.Foundation.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Windows::Foundation;

namespace {

class AsyncTest : public ::testing::Test {
protected:
    void SetUp() override { dispatcher = DispatcherQueue::CreateOnCurrentThread(); }
    void TearDown() override { DispatcherQueue::ResetCurrentThread(); }
    std::shared_ptr<DispatcherQueue> dispatcher;
};

IAsyncAction Fails() {
    throw InvalidOperationException("inside");
    // Never reached, but its presence makes this a coroutine. Without it the exception would leave
    // the call itself instead of being stored in the returned action.
    co_return;
}

IAsyncOperation<int> Forty(std::vector<std::string>& log) {
    log.push_back("started");
    co_return 40;
}

// `inner` is taken by value so that the coroutine keeps its own handle while suspended. `log` is
// only a reference and must outlive the suspension.
IAsyncOperation<int> AddTwo(IAsyncOperation<int> inner, std::vector<std::string>& log) {
    int value = co_await inner;
    log.push_back("resumed");
    co_return value + 2;
}

IAsyncAction AwaitFailure(bool& caught) {
    try {
        co_await Fails();
    } catch (InvalidOperationException const&) {
        caught = true;
    }
}

// Turns the outcome of awaiting into an action, so that an exception thrown by the co_await can be
// read from its status.
template <class Operation> IAsyncAction Await(Operation operation) {
    co_await operation;
}

fire_and_forget FailLater(IAsyncOperation<int> pending) {
    co_await pending;
    throw InvalidOperationException("late failure");
}

} // namespace

TEST_F(AsyncTest, WorkStartsAtOnceAndACompletedOperationContinuesAtOnce) {
    std::vector<std::string> log;
    // Forty runs to its end before AddTwo is entered, so the await finds a finished operation and
    // does not suspend: 40 + 2 = 42.
    auto op = AddTwo(Forty(log), log);
    EXPECT_EQ(log, (std::vector<std::string>{"started", "resumed"}));
    EXPECT_EQ(op.Status(), AsyncStatus::Completed);
    EXPECT_EQ(op.GetResults(), 42);
}

TEST_F(AsyncTest, AFailureIsCarriedByTheOperationAndRethrownWhereItIsAwaited) {
    IAsyncAction op;
    EXPECT_NO_THROW(op = Fails());
    EXPECT_EQ(op.Status(), AsyncStatus::Error);
    EXPECT_THROW(op.GetResults(), InvalidOperationException);
    bool caught = false;
    AwaitFailure(caught);
    EXPECT_TRUE(caught);

    // An empty operation is a null reference, to whoever awaits it as to every other member.
    for (auto const& failed : {Await(IAsyncAction()), Await(IAsyncOperation<int>())}) {
        EXPECT_EQ(failed.Status(), AsyncStatus::Error);
        EXPECT_THROW(failed.GetResults(), NullReferenceException);
    }
    EXPECT_THROW(IAsyncAction().Status(), NullReferenceException);
    EXPECT_THROW(IAsyncOperation<int>().GetResults(), NullReferenceException);
}

TEST_F(AsyncTest, APendingOperationResumesOnTheAwaitingDispatcher) {
    AsyncCompletion<int> completion;
    std::vector<std::string> log;
    auto op = AddTwo(completion.Operation(), log);
    EXPECT_EQ(op.Status(), AsyncStatus::Started);
    EXPECT_THROW(op.GetResults(), InvalidOperationException);

    std::thread other([&] { completion.SetResult(40); });
    // Joining first means SetResult has returned before the log is read, so the empty log shows a
    // queued continuation and not a slow thread.
    other.join();
    // Completed on another thread: the continuation waits for the user-interface thread.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(dispatcher->RunUntilIdle(), 1u);
    EXPECT_EQ(log, std::vector<std::string>{"resumed"});
    EXPECT_EQ(op.GetResults(), 42);
}

TEST_F(AsyncTest, ACompletionOnTheDispatcherThreadResumesAtOnce) {
    AsyncCompletion<int> completion;
    std::vector<std::string> log;
    auto op = AddTwo(completion.Operation(), log);
    completion.SetResult(1);
    EXPECT_EQ(log, std::vector<std::string>{"resumed"});
    EXPECT_EQ(op.GetResults(), 3);
}

TEST_F(AsyncTest, AFireAndForgetFailureReachesTheUnhandledErrorPathAndTheQueueGoesOn) {
    AsyncCompletion<int> completion;
    FailLater(completion.Operation());
    EXPECT_TRUE(dispatcher->UnhandledErrors().empty());
    // The value is ignored; resuming is what makes FailLater throw, and the exception does not
    // come out of SetResult.
    completion.SetResult(0);
    ASSERT_EQ(dispatcher->UnhandledErrors(), std::vector<std::string>{"late failure"});

    bool ran = false;
    dispatcher->TryEnqueue([] { throw NotSupportedException(); });
    dispatcher->TryEnqueue([&] { ran = true; });
    dispatcher->RunUntilIdle();
    EXPECT_TRUE(ran);
    EXPECT_EQ(dispatcher->UnhandledErrors().size(), 2u);
}

TEST(LazyConcurrency, FirstReadersShareOneCreationAndAFailureStoresNothing) {
    std::atomic<int> runs{0};
    std::atomic<bool> fail{true};
    Lazy<std::shared_ptr<int>> lazy([&] {
        runs.fetch_add(1);
        // exchange returns the old value, so only the first run sees true and throws.
        if (fail.exchange(false))
            throw InvalidOperationException("first run fails");
        return std::make_shared<int>(7);
    });
    EXPECT_THROW(lazy.Value(), InvalidOperationException);
    EXPECT_FALSE(lazy.IsValueCreated());

    std::vector<std::thread> readers;
    std::vector<int*> seen(8);
    for (int i = 0; i < 8; ++i)
        readers.emplace_back([&, i] { seen[i] = lazy.Value().get(); });
    for (auto& r : readers)
        r.join();
    // One run that failed plus one whose result all eight readers share.
    EXPECT_EQ(runs.load(), 2);
    for (auto* p : seen)
        EXPECT_EQ(p, lazy.Value().get());
    EXPECT_TRUE(lazy.IsValueCreated());

    // A factory that reads the value it is making gets an error instead of waiting for itself.
    Lazy<int> selfReading;
    // The lambda captures the variable by reference, so after the assignment its call to Value()
    // reaches the very Lazy that is running it.
    selfReading = Lazy<int>([&] { return selfReading.Value() + 1; });
    EXPECT_THROW(selfReading.Value(), InvalidOperationException);
    EXPECT_FALSE(selfReading.IsValueCreated());
}
