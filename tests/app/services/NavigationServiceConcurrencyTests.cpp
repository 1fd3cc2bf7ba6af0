/*
 * Exercises the static event subscriptions of the navigation service from several threads at once.
 * Each thread adds its own handlers for both events and takes half of them off again, while the
 * other threads do the same. Navigation starts only after the threads have been joined, so the two
 * counters show exactly which subscriptions survived.
 */
#include "app/services/ShellTest.h"

#include "services/NavigationService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace ShellTests;
using Velt::Desktop::Services::NavigationService;
using Windows::Foundation::IInspectable;
using Windows::Foundation::TypeOf;
using Windows::UI::Xaml::Navigation::NavigatedEventHandler;
using Windows::UI::Xaml::Navigation::NavigationEventArgs;
using Windows::UI::Xaml::Navigation::NavigationFailedEventArgs;
using Windows::UI::Xaml::Navigation::NavigationFailedEventHandler;

namespace {

using NavigationServiceConcurrency = ShellTest;

TEST_F(NavigationServiceConcurrency, SubscribersComingAndGoingOnManyThreadsAreNeitherLostNorKept) {
    constexpr int Threads = 4;
    constexpr int PerThread = 200;
    std::atomic<int> navigatedCalls{0};
    std::atomic<int> failedCalls{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            // Handlers are kept so that the removal below can pass the same handler that was
            // added.
            std::vector<NavigatedEventHandler> navigated;
            std::vector<NavigationFailedEventHandler> failed;
            for (int i = 0; i < PerThread; ++i) {
                navigated.emplace_back(
                    [&](std::shared_ptr<IInspectable> const&,
                        std::shared_ptr<NavigationEventArgs> const&) { ++navigatedCalls; });
                failed.emplace_back(
                    [&](std::shared_ptr<IInspectable> const&,
                        std::shared_ptr<NavigationFailedEventArgs> const&) { ++failedCalls; });
                NavigationService::add_Navigated(navigated.back());
                NavigationService::add_NavigationFailed(failed.back());
            }
            // Every other one leaves again.
            for (int i = 0; i < PerThread; i += 2) {
                NavigationService::remove_Navigated(navigated[i]);
                NavigationService::remove_NavigationFailed(failed[i]);
            }
        });
    }
    // Joining first means that every add and remove has finished before an event is raised.
    for (auto& thread : threads)
        thread.join();

    PlaceFrame();
    ASSERT_TRUE(NavigationService::Navigate(TypeOf<FirstPage>()));
    // UnknownPage is not registered with the test application, so this navigation is refused and
    // raises the failure event.
    EXPECT_FALSE(NavigationService::Navigate(TypeOf<UnknownPage>()));
    // 4 threads times 200 handlers, halved, leaves 400 calls. A lost add would give fewer, a lost
    // removal more.
    EXPECT_EQ(navigatedCalls.load(), Threads * PerThread / 2);
    EXPECT_EQ(failedCalls.load(), Threads * PerThread / 2);
}

} // namespace
