/*
 * Checks that Singleton makes an instance on first read, keeps one per type and hands the same one
 * to later readers. Small helper types count their constructions, fail once or take their time, so
 * the tests can see when a constructor ran. The counters and the stored instances are static and
 * last for the whole process, so each helper type belongs to a single test.
 */
#include "Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Velt::Desktop::Core::Helpers {

// Reaches the store behind Singleton<T>. Each T has a store of its own, so the expected count is 0
// or 1 per type.
struct SingletonTestAccess {
    template <class T> static std::size_t Count() { return Singleton<T>::Instances().Count(); }
};

namespace {

struct Counted {
    static inline std::atomic<int> made{0};
    Counted() { made.fetch_add(1); }
};

struct Other {};

struct FailsOnce {
    static inline std::atomic<int> attempts{0};
    FailsOnce() {
        // fetch_add returns the value before the addition: the first construction sees 0 and
        // throws, the second sees 1 and succeeds, leaving attempts at 2.
        if (attempts.fetch_add(1) == 0)
            throw std::runtime_error("first construction fails");
    }
};

struct Slow {
    static inline std::atomic<int> made{0};
    Slow() {
        made.fetch_add(1);
        // The pause keeps the first construction unfinished long enough for other threads to ask
        // for the instance too.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

} // namespace

TEST(SingletonTest, OneInstancePerTypeMadeOnce) {
    auto first = Singleton<Counted>::Instance();
    auto second = Singleton<Counted>::Instance();
    EXPECT_EQ(first, second);
    EXPECT_EQ(Counted::made.load(), 1);

    auto other = Singleton<Other>::Instance();
    // Pointers to unrelated types can't be compared directly, hence the casts to void*.
    EXPECT_NE(static_cast<void*>(other.get()), static_cast<void*>(first.get()));
    EXPECT_EQ(SingletonTestAccess::Count<Counted>(), 1u);
    EXPECT_EQ(SingletonTestAccess::Count<Other>(), 1u);
}

TEST(SingletonTest, AFailingConstructorStoresNothingAndTheNextReadTriesAgain) {
    EXPECT_THROW(Singleton<FailsOnce>::Instance(), std::runtime_error);
    EXPECT_EQ(SingletonTestAccess::Count<FailsOnce>(), 0u);
    auto instance = Singleton<FailsOnce>::Instance();
    EXPECT_TRUE(instance);
    EXPECT_EQ(FailsOnce::attempts.load(), 2);
    EXPECT_EQ(Singleton<FailsOnce>::Instance(), instance);
}

TEST(SingletonConcurrency, FirstReadersOnManyThreadsAllGetTheStoredInstance) {
    constexpr int threads = 8;
    // Holds each reader until all eight have arrived, so that the first reads overlap.
    std::barrier start(threads);
    // Sized in advance: each thread writes only its own element, so the vector needs no lock.
    std::vector<std::shared_ptr<Slow>> seen(threads);
    std::vector<std::thread> readers;
    for (int i = 0; i < threads; ++i)
        readers.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = Singleton<Slow>::Instance();
        });
    // The joins must come before seen is read, as they make the threads' writes visible here.
    for (auto& r : readers)
        r.join();
    for (auto const& s : seen)
        EXPECT_EQ(s, seen.front());
    // Several threads may each construct a Slow, so the number made has no upper check. What must
    // hold is that one is stored and every reader gets that one.
    EXPECT_GE(Slow::made.load(), 1);
    EXPECT_EQ(SingletonTestAccess::Count<Slow>(), 1u);
}

} // namespace Velt::Desktop::Core::Helpers
