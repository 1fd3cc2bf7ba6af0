/*
 * Checks the delegate and event types: what makes two delegates equal, whether they keep their
 * target alive, and how an event's list of handlers changes and is called. Removal depends on
 * delegate equality, so the equality tests carry the event tests. A raise works on the list as it
 * stood at its start, which lets handlers and other threads add or remove meanwhile. The
 * recorder's handlers append names to one vector, so the order of calls can be compared.
 */
#include "Windows.Foundation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

using namespace Windows::Foundation;

namespace {

using Handler = Delegate<void(int)>;

// Handlers that record their name when called.
struct Recorder {
    std::vector<std::string> calls;
    // The handler keeps a pointer to this recorder and its own copy of the name, so the recorder
    // must stay in place for as long as the handler may be called.
    Handler Make(std::string name) {
        return [this, name](int) { calls.push_back(name); };
    }
};

// `hits` sums the values passed instead of counting calls, so a total shows which calls arrived.
struct Target {
    int hits = 0;
    void OnEvent(int value) { hits += value; }
    void OnOther(int) {}
};

} // namespace

TEST(DelegateTest, EqualityFollowsTargetAndMember) {
    auto a = std::make_shared<Target>();
    auto b = std::make_shared<Target>();
    EXPECT_EQ(Handler(a, &Target::OnEvent), Handler(a, &Target::OnEvent));
    // How the target is held plays no part in equality: a shared and a raw pointer to the same
    // object and member compare equal.
    EXPECT_EQ(Handler(a, &Target::OnEvent), Handler(a.get(), &Target::OnEvent));
    EXPECT_NE(Handler(a, &Target::OnEvent), Handler(b, &Target::OnEvent));
    EXPECT_NE(Handler(a, &Target::OnEvent), Handler(a, &Target::OnOther));

    Handler lambda = [](int) {};
    Handler copy = lambda;
    EXPECT_EQ(lambda, copy);
    // A lambda has no target and member to compare, so only copies of one delegate are equal, not
    // two delegates made from lambdas that do the same.
    EXPECT_NE(lambda, Handler([](int) {}));
    EXPECT_EQ(Handler(), Handler(nullptr));
    EXPECT_NE(Handler(), lambda);
}

TEST(DelegateTest, SharedTargetIsKeptAliveAndRawAndWeakTargetsAreNot) {
    auto target = std::make_shared<Target>();
    std::weak_ptr<Target> watch = target;
    Handler keeps(target, &Target::OnEvent);
    Handler borrows(target.get(), &Target::OnEvent);
    Handler weak(watch, &Target::OnEvent);
    EXPECT_EQ(weak, keeps);
    weak(1);
    // From here `keeps` is the only owner of the target.
    target.reset();
    EXPECT_FALSE(watch.expired());
    keeps(2);
    // 1 through the weak delegate plus 2 through the owning one.
    EXPECT_EQ(watch.lock()->hits, 3);
    // Releases the target. `borrows` now holds a dangling pointer and must not be called after
    // this.
    keeps = nullptr;
    EXPECT_TRUE(watch.expired());
    // A weak target that is gone is called no more.
    EXPECT_NO_THROW(weak(4));
}

TEST(DelegateTest, CallingAnEmptyDelegateIsANullReference) {
    EXPECT_THROW(Handler()(1), NullReferenceException);
}

TEST(EventTest, AddAndRemoveKeepTheOrderOfAdditions) {
    struct Case {
        std::string name;
        std::vector<std::pair<char, int>> steps; // '+' or '-' with the handler's index
        std::vector<std::string> called;
    };
    // The order tells which addition was removed: after adding h0, h1, h0 and removing h0 once,
    // h0, h1 remains; taking out the first one would leave h1, h0.
    std::vector<Case> const cases = {
        {"added once", {{'+', 0}}, {"h0"}},
        {"in order of addition", {{'+', 1}, {'+', 0}}, {"h1", "h0"}},
        {"added twice is called twice", {{'+', 0}, {'+', 0}}, {"h0", "h0"}},
        {"one remove takes out one addition", {{'+', 0}, {'+', 0}, {'-', 0}}, {"h0"}},
        {"remove takes out the latest addition",
         {{'+', 0}, {'+', 1}, {'+', 0}, {'-', 0}},
         {"h0", "h1"}},
        {"removing an unknown handler changes nothing", {{'+', 0}, {'-', 1}}, {"h0"}},
        {"remove on an empty list", {{'-', 0}}, {}},
        {"emptied again", {{'+', 0}, {'-', 0}}, {}},
    };
    for (auto const& c : cases) {
        Recorder recorder;
        std::vector<Handler> handlers = {recorder.Make("h0"), recorder.Make("h1")};
        Event<Handler> event;
        for (auto [op, index] : c.steps)
            op == '+' ? event.add(handlers[index]) : event.remove(handlers[index]);
        event(0);
        EXPECT_EQ(recorder.calls, c.called) << c.name;
        // An event with no handlers left has a null list, not an empty one, so the list tests
        // false.
        EXPECT_EQ(static_cast<bool>(event.Handlers()), !c.called.empty()) << c.name;
    }
}

TEST(EventTest, NullHandlersChangeNothing) {
    Event<Handler> event;
    event.add(nullptr);
    EXPECT_FALSE(event.Handlers());
    Recorder recorder;
    auto h = recorder.Make("h");
    event.add(h);
    auto before = event.Handlers();
    event.remove(nullptr);
    EXPECT_EQ(event.Handlers(), before);
}

TEST(EventTest, ARaiseCallsTheListReadAtItsStart) {
    Event<Handler> event;
    Recorder recorder;
    auto late = recorder.Make("late");
    auto second = recorder.Make("second");
    // Declared before it is assigned so that the lambda can refer to it and remove itself.
    Handler first;
    first = [&](int) {
        recorder.calls.push_back("first");
        event.add(late);
        event.remove(second);
        event.remove(first);
    };
    event.add(first);
    event.add(second);
    event(0);
    // `second` is still called although `first` has just removed it, and `late` has to wait for
    // the next raise.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"first", "second"}));
    event(0);
    // The second raise finds only `late` in the list, so it adds one name to the two already
    // recorded.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"first", "second", "late"}));
}

TEST(EventTest, AFailingHandlerEndsTheRaise) {
    Event<Handler> event;
    Recorder recorder;
    event.add(recorder.Make("before"));
    event.add([](int) { throw InvalidOperationException("handler failed"); });
    event.add(recorder.Make("after"));
    EXPECT_THROW(event(0), InvalidOperationException);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"before"});
}

TEST(EventConcurrency, AddAndRemoveFromManyThreadsLoseNothing) {
    constexpr int threads = 4;
    constexpr int perThread = 200;
    Event<Handler> event;
    std::vector<std::vector<Handler>> handlers(threads);
    // Atomic because several threads may be raising, and so running the same handler, at once.
    std::atomic<int> total{0};
    // Every pass makes a separate delegate, equal to no other, so each remove below takes out
    // exactly the handler it names.
    for (auto& list : handlers)
        for (int i = 0; i < perThread; ++i)
            list.push_back([&total](int) { total.fetch_add(1); });

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (auto const& h : handlers[t])
                event.add(h);
            // Raising while others change the list works on a snapshot.
            event(0);
            for (int i = 0; i < perThread; i += 2)
                event.remove(handlers[t][i]);
        });
    }
    for (auto& w : workers)
        w.join();

    auto list = event.Handlers();
    ASSERT_TRUE(list);
    // 4 threads add 200 handlers each, 800 in all, and each removes its 100 with an even index:
    // 400 remain.
    ASSERT_EQ(list->size(), static_cast<std::size_t>(threads * perThread / 2));
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i) {
            bool const present =
                std::find(list->begin(), list->end(), handlers[t][i]) != list->end();
            EXPECT_EQ(present, i % 2 == 1) << "thread " << t << " handler " << i;
        }
    }
}
