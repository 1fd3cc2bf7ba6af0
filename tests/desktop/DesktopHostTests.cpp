/*
 * Exercises the desktop host from command line to exit, together with the dispatcher that carries
 * work to its main loop. The tests that call Run first make sure GTK can start, then install the
 * host with SetHost and take it away again with SetHost(nullptr), because the installed host is
 * shared state that would otherwise reach the next test. Inside Run the start function creates a
 * RecordingApp, which keeps the launch it is given and quits the GApplication. The remaining tests
 * need neither an installed host nor a running application.
 */
#include "DesktopTesting.h"
#include "Windows.ApplicationModel.Activation.h"
#include "Windows.UI.Xaml.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Velt::Platform;
using namespace Velt::Platform::Desktop;
using namespace Velt::Platform::Desktop::Testing;
using Windows::ApplicationModel::Activation::ApplicationExecutionState;
using Windows::ApplicationModel::Activation::LaunchActivatedEventArgs;

namespace {

// Writes down the launches it gets and ends the program after the first.
class RecordingApp final : public Windows::UI::Xaml::Application {
public:
    std::vector<std::shared_ptr<LaunchActivatedEventArgs>> launches;

protected:
    void OnLaunched(std::shared_ptr<LaunchActivatedEventArgs> const& args) override {
        launches.push_back(args);
        // Run blocks in the main loop, so the launch itself has to end it; without the quit the
        // test would never reach its checks.
        g_application_quit(g_application_get_default());
    }
};

} // namespace

TEST(DesktopHostTest, TheLaunchArgumentsAreTheCommandLineAfterTheProgramName) {
    struct Case {
        std::vector<std::string> commandLine;
        std::string arguments;
    };
    // The program name is dropped and the rest joined with single spaces: "a", "b c", "--d" become
    // "a b c --d", so the boundaries between arguments are not kept. A command line without even a
    // program name gives an empty string.
    Case const cases[] = {
        {{"velt-desktop"}, ""},
        {{"velt-desktop", "one"}, "one"},
        {{"velt-desktop", "a", "b c", "--d"}, "a b c --d"},
        {{}, ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(DesktopHost::JoinArguments(c.commandLine), c.arguments);
}

TEST(DesktopHostTest, RunStartsTheApplicationOnceAndDeliversTheCommandLineAsTheFirstLaunch) {
    ASSERT_TRUE(gtk_init_check());
    auto host = std::make_shared<DesktopHost>(
        std::vector<std::string>{"velt-desktop", "--page", "home"},
        DesktopHost::Options{"example.velt.DesktopTest", "Velt Desktop"});
    SetHost(host);
    std::shared_ptr<RecordingApp> app;
    int starts = 0;
    // By the time Run returns the application has quit, so the checks below see the final counts.
    // The app pointer is declared outside the start function to keep the launches readable until
    // then.
    host->Run([&] {
        ++starts;
        app = Windows::Foundation::make<RecordingApp>();
    });
    EXPECT_EQ(starts, 1);
    ASSERT_TRUE(app);
    ASSERT_EQ(app->launches.size(), 1u);
    EXPECT_EQ(app->launches[0]->Arguments(), "--page home");
    EXPECT_FALSE(app->launches[0]->PrelaunchActivated());
    EXPECT_EQ(app->launches[0]->PreviousExecutionState(), ApplicationExecutionState::NotRunning);
    EXPECT_EQ(host->LaunchCount(), 1);
    EXPECT_EQ(host->ExitStatus(), 0);
    SetHost(nullptr);
}

TEST(DesktopHostTest, AStartThatFailsEndsRunWithItsError) {
    ASSERT_TRUE(gtk_init_check());
    auto host = std::make_shared<DesktopHost>(
        std::vector<std::string>{"velt-desktop"},
        DesktopHost::Options{"example.velt.DesktopTest", "Velt Desktop"});
    SetHost(host);
    EXPECT_THROW(host->Run([] { throw Windows::Foundation::InvalidOperationException("start"); }),
                 Windows::Foundation::InvalidOperationException);
    SetHost(nullptr);
}

// Work queued from other threads wakes the main loop and runs there, every item once.
TEST(DesktopDispatcherConcurrency, WorkFromOtherThreadsRunsOnTheMainLoopThread) {
    // Only the GLib main loop is needed here, not GTK.
    auto host = std::make_shared<DesktopHost>(std::vector<std::string>{"velt-desktop"});
    auto const mainThread = std::this_thread::get_id();
    constexpr int Threads = 4, Items = 200;
    std::atomic<int> ran{0};
    std::atomic<int> elsewhere{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < Items; ++i)
                host->Dispatcher().TryEnqueue([&] {
                    if (std::this_thread::get_id() != mainThread)
                        ++elsewhere;
                    ++ran;
                });
        });
    }
    // The threads are joined before the loop is pumped, so all 4 * 200 = 800 items are queued
    // while nothing takes them out. Queuing must therefore not wait for the loop.
    for (auto& thread : threads)
        thread.join();
    EXPECT_TRUE(PumpUntil([&] { return ran.load() == Threads * Items; }));
    // PumpUntil stops as soon as the count is 800; the extra 50 ms give an item that wrongly ran
    // twice time to push it higher.
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(ran.load(), Threads * Items);
    EXPECT_EQ(elsewhere.load(), 0);
}

// A kind of element the host has no widget for stops the host from starting, rather than showing
// as an empty box; a kind that extends one with a widget is shown as that one.
TEST(DesktopHostTest, EveryKindOfElementHasAWidgetAndAKindWithoutOneIsFound) {
    EXPECT_TRUE(DesktopHost::KindsWithoutPeer(ElementKinds::All()).empty());

    auto const* control = ElementKinds::Find("Control");
    auto const* button = ElementKinds::Find("Button");
    ASSERT_TRUE(control && button);
    ElementKind const slider{.name = "Slider", .base = control};
    ElementKind const toggle{.name = "ToggleButton", .base = button};
    ElementKind const* const kinds[] = {&slider, &toggle};
    // ToggleButton is resolved through its base Button, while Slider reaches Control without
    // meeting a widget and so is the one reported.
    EXPECT_EQ(DesktopHost::KindsWithoutPeer(kinds), std::vector<std::string_view>{"Slider"});
}
