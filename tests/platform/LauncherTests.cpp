/*
 * Checks that Launcher::LaunchUriAsync passes an address to the host's launcher and carries the
 * answer back. The headless launcher records each address and answers as told: true, false, later
 * or with an error. Failures, a null address and a missing host among them, are stored in the
 * returned operation and surface where it is read or awaited.
 */
#include "HeadlessHost.h"
#include "Windows.System.h"

#include <gtest/gtest.h>

using Velt::Platform::Headless::HeadlessHost;
using Velt::Platform::Headless::RecordingLauncher;
using Windows::Foundation::AsyncStatus;
using Windows::Foundation::fire_and_forget;
using Windows::Foundation::make;
using Windows::Foundation::Uri;
using Windows::System::Launcher;

namespace {
// `uri` is taken by value so that it lives on while the coroutine is suspended; `results` must
// outlive it. If the launch fails, the co_await throws and nothing is added.
fire_and_forget AwaitLaunch(std::shared_ptr<Uri> uri, std::vector<std::string>& results) {
    bool const launched = co_await Launcher::LaunchUriAsync(uri);
    results.push_back(launched ? "true" : "false");
}
} // namespace

TEST(LauncherTest, ANullAddressFailsTheOperationNotTheCall) {
    auto host = HeadlessHost::Install();
    Windows::Foundation::IAsyncOperation<bool> operation;
    EXPECT_NO_THROW(operation = Launcher::LaunchUriAsync(nullptr));
    EXPECT_EQ(operation.Status(), AsyncStatus::Error);
    EXPECT_THROW(operation.GetResults(), Windows::Foundation::NullReferenceException);
    // The null address is refused before it reaches the host's launcher.
    EXPECT_TRUE(host->Launcher().Launched().empty());
}

TEST(LauncherTest, WithoutAHostTheOperationFails) {
    Velt::Platform::SetHost(nullptr);
    auto operation = Launcher::LaunchUriAsync(make<Uri>("http://a.example/"));
    EXPECT_THROW(operation.GetResults(), Windows::Foundation::NullReferenceException);
}

TEST(LauncherTest, HandsTheAddressToTheHostAndCarriesItsAnswer) {
    auto host = HeadlessHost::Install();
    auto address = make<Uri>("http://a.example/page?q=1");
    std::vector<std::string> results;
    // No answer has been chosen yet, so this one shows the default: true, given at once.
    AwaitLaunch(address, results);
    host->Launcher().AnswerWith(RecordingLauncher::Answer::False);
    AwaitLaunch(address, results);
    host->Launcher().AnswerWith(RecordingLauncher::Answer::Later);
    AwaitLaunch(address, results);
    // The third launch is still waiting for its answer, so only two results are in.
    EXPECT_EQ(results, (std::vector<std::string>{"true", "false"}));
    host->Launcher().CompleteNext(true);
    host->RunUntilIdle();
    EXPECT_EQ(results, (std::vector<std::string>{"true", "false", "true"}));
    ASSERT_EQ(host->Launcher().Launched().size(), 3u);
    EXPECT_EQ(host->Launcher().Launched()[0], address);
    // The one postponed launch has been answered, so there is none left to complete.
    EXPECT_THROW(host->Launcher().CompleteNext(true),
                 Windows::Foundation::InvalidOperationException);

    host->Launcher().AnswerWith(RecordingLauncher::Answer::Error);
    AwaitLaunch(address, results);
    // Still three: the error skipped the push_back and went to the host's unhandled errors
    // instead.
    EXPECT_EQ(results.size(), 3u);
    EXPECT_EQ(host->UnhandledErrors().size(), 1u);
}
