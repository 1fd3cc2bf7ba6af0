/*
 * Runs application start, launches and activations, window content and host replacement against a
 * headless host, then compares what the test application, the presenter and the host recorded. The
 * host is set or cleared before the calls that depend on it, because it is shared state that
 * outlives a single test. Work such as Loading is queued, so its effect shows only after the
 * host's dispatcher has run. The last test checks that the current window belongs to a thread
 * rather than to the whole process.
 */
#include "HeadlessHost.h"
#include "TestApplication.h"
#include "Windows.UI.Xaml.Controls.h"

#include <gtest/gtest.h>

using namespace Windows::UI::Xaml;
using TestSupport::TestApplication;
using Velt::Platform::Headless::HeadlessHost;
using Windows::ApplicationModel::Activation::ActivationKind;
using Windows::ApplicationModel::Activation::LaunchActivatedEventArgs;
using Windows::Foundation::make;

TEST(ApplicationTest, StartRunsTheHostWhichLaunchesTheApplicationItMade) {
    auto host = HeadlessHost::Install();
    host->InitialLaunch(make<LaunchActivatedEventArgs>("--first"));
    int callbacks = 0;
    Application::Start([&](std::shared_ptr<ApplicationInitializationCallbackParams> const& p) {
        EXPECT_TRUE(p);
        ++callbacks;
        // The pointer is not kept here; after Start returns, the application is found again
        // through Application::Current().
        make<TestApplication>();
    });
    EXPECT_EQ(callbacks, 1);
    auto app = std::dynamic_pointer_cast<TestApplication>(Application::Current());
    ASSERT_TRUE(app);

    host->Launch("--second", true);
    host->Activate(make<LaunchActivatedEventArgs>());
    // The kind of call decides the text: arguments passed to Activate are recorded as an
    // activation with a number, not as a launch, even though their type is the launch one.
    EXPECT_EQ(app->received,
              (std::vector<std::string>{"launched '--first'", "launched '--second' prelaunch",
                                        "activated 0"}));
}

TEST(ApplicationTest, AFailingLaunchIsAnUnhandledErrorAndTheLoopGoesOn) {
    auto host = HeadlessHost::Install();
    auto app = make<TestApplication>();
    app->onLaunched = [] { throw Windows::Foundation::InvalidOperationException("launch broke"); };
    host->Launch("");
    host->Launch("again");
    EXPECT_EQ(host->UnhandledErrors(), (std::vector<std::string>{"launch broke", "launch broke"}));
    // Both launches were received although onLaunched threw each time, so the first failure did
    // not stop the second from being delivered.
    EXPECT_EQ(app->received.size(), 2u);
}

TEST(ApplicationTest, StartWithoutAHostOrCallbackIsANullReference) {
    Velt::Platform::SetHost(nullptr);
    EXPECT_THROW(Application::Start([](auto const&) {}),
                 Windows::Foundation::NullReferenceException);
    HeadlessHost::Install();
    EXPECT_THROW(Application::Start(nullptr), Windows::Foundation::NullReferenceException);
}

TEST(WindowTest, TellsThePresenterAboutContentAndActivation) {
    auto host = HeadlessHost::Install();
    auto window = Window::Current();
    EXPECT_EQ(Window::Current(), window);
    auto frame = make<Controls::Frame>();
    window->Content(frame);
    window->Content(frame); // unchanged: nothing to tell
    window->Activate();
    window->Activate();
    // Activate is not filtered the way Content is: two Content calls with one frame give one
    // entry, two Activate calls give two.
    EXPECT_EQ(host->Presenter().Events(),
              (std::vector<std::string>{"content", "activate", "activate"}));
    EXPECT_EQ(host->Presenter().ActivateCount(), 2);
}

TEST(WindowTest, ContentThatIsNoFrameHearsLoadingItself) {
    auto host = HeadlessHost::Install();
    auto page = make<Controls::Page>();
    int loading = 0;
    page->add_Loading([&](auto const&, auto const&) { ++loading; });
    Window::Current()->Content(page);
    EXPECT_EQ(loading, 0);
    host->RunUntilIdle();
    EXPECT_EQ(loading, 1);
}

TEST(HeadlessHostTest, ANewInstallStartsFromNothing) {
    auto first = HeadlessHost::Install();
    auto window = Window::Current();
    bool ran = false;
    first->Dispatcher().TryEnqueue([&] { ran = true; });

    auto second = HeadlessHost::Install();
    EXPECT_EQ(&Velt::Platform::CurrentHost(), second.get());
    // The old window is still held by `window`, so a new one cannot reuse its address and make
    // this comparison fail by chance.
    EXPECT_NE(Window::Current(), window);
    EXPECT_EQ(Windows::Foundation::DispatcherQueue::GetForCurrentThread().get(),
              &second->Dispatcher());
    // Runs the first host's own queue, to show that the callback left in it was dropped and not
    // merely waiting.
    first->RunUntilIdle();
    EXPECT_FALSE(ran);
}

// Each user-interface thread has a window of its own.
TEST(WindowConcurrency, EachThreadHasItsOwnWindow) {
    auto mine = Window::Current();
    std::shared_ptr<Window> theirs;
    std::thread([&] {
        theirs = Window::Current();
        EXPECT_EQ(Window::Current(), theirs);
        // Clears the thread's window before the thread ends; `theirs` keeps the object alive for
        // the comparisons after the join.
        Window::ResetCurrent();
    }).join();
    EXPECT_TRUE(theirs);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(Window::Current(), mine);
}
