#include "DesktopLauncher.h"
#include "DesktopTesting.h"
#include "SoftwareRendering.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace Velt::Platform::Desktop;
using namespace Velt::Platform::Desktop::Testing;
using Windows::Foundation::AsyncStatus;
using Windows::Foundation::DispatcherQueue;
using Windows::Foundation::IAsyncOperation;
using Windows::Foundation::NullReferenceException;
using Windows::Foundation::Uri;

namespace fs = std::filesystem;

namespace {

// A default browser of our own: a desktop entry for http addresses whose program writes the
// number of its arguments and each argument on a line of a file. Everything GIO reads lives in a
// folder of the test's own, and the browser runs there, so a command that leaked into a shell
// would leave its file there too.
class DesktopLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("velt-launcher-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "data" / "applications");
        fs::create_directories(root / "config");
        fs::create_directories(root / "system");
        fs::create_directories(root / "work");
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "system").c_str(), 1);
        fs::current_path(root / "work");
        dispatcher = DispatcherQueue::CreateOnCurrentThread();
    }
    void TearDown() override {
        DispatcherQueue::ResetCurrentThread();
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(root);
    }

    void RegisterBrowser() {
        auto const script = root / "fake-browser";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "out='"
                              << (root / "launched").string()
                              << "'\n"
                                 "env > \"$out.environment\"\n"
                                 "printf '%s\\n' \"$#\" > \"$out.tmp\"\n"
                                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\n"
                                 "mv \"$out.tmp\" \"$out\"\n";
        fs::permissions(script, fs::perms::owner_all);
        std::ofstream(root / "data" / "applications" / "fake-browser.desktop")
            << "[Desktop Entry]\nType=Application\nName=Fake browser\nExec=" << script.string()
            << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
        std::ofstream(root / "config" / "mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\n"
               "x-scheme-handler/https=fake-browser.desktop\n";
    }

    // What the fake browser was started with: the argument count, then each argument.
    std::vector<std::string> Launched() {
        std::vector<std::string> lines;
        if (!PumpUntil([&] { return fs::exists(root / "launched"); }, std::chrono::seconds(10)))
            return lines;
        std::ifstream in(root / "launched");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The names of the variables the fake browser was started with.
    std::set<std::string> LaunchedEnvironment() {
        std::set<std::string> names;
        std::ifstream in(root / "launched.environment");
        for (std::string line; std::getline(in, line);)
            names.insert(line.substr(0, line.find('=')));
        return names;
    }

    static bool Finish(IAsyncOperation<bool> const& operation) {
        return PumpUntil([&] { return operation.Status() != AsyncStatus::Started; });
    }

    fs::path root;
    std::shared_ptr<DispatcherQueue> dispatcher;
    DesktopLauncher launcher;
};

} // namespace

TEST_F(DesktopLauncherTest, TheAddressReachesTheBrowserAsOneUnchangedArgumentAndNothingElseRuns) {
    RegisterBrowser();
    std::string const address = "http://a.example/$(touch x);|&";
    auto operation = launcher.LaunchAddressAsync(address);
    ASSERT_TRUE(Finish(operation));
    EXPECT_TRUE(operation.GetResults());
    EXPECT_EQ(Launched(), (std::vector<std::string>{"1", address}));
    // Had a shell seen the address, `touch x` would have run in the browser's folder.
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(root / "work" / "x"));
    EXPECT_FALSE(fs::exists(root / "x"));
}

TEST_F(DesktopLauncherTest, AnAddressGoesToTheBrowserInItsAbsoluteForm) {
    RegisterBrowser();
    auto operation = launcher.LaunchUriAsync(
        Windows::Foundation::make<Uri>("HTTP://Site.Example/a/$(touch%20x);&?q='1'"));
    ASSERT_TRUE(Finish(operation));
    EXPECT_TRUE(operation.GetResults());
    EXPECT_EQ(Launched(),
              (std::vector<std::string>{"1", "http://site.example/a/$(touch%20x);&?q='1'"}));
}

// The renderers the host chose for itself on a machine without a GPU are not the browser's: it
// starts with the user's own environment, variables the user set included.
TEST_F(DesktopLauncherTest, TheBrowserStartsWithoutTheRenderersTheHostChoseForItself) {
    RegisterBrowser();
    setenv("VELT_TEST_USERS_OWN", "1", 1);
    ASSERT_EQ(std::getenv("VELT_TEST_HOSTS_OWN"), nullptr);
    SoftwareRendering::Set({{"VELT_TEST_HOSTS_OWN", "1"}, {"VELT_TEST_USERS_OWN", "2"}});
    EXPECT_STREQ(std::getenv("VELT_TEST_USERS_OWN"), "1");
    auto operation = launcher.LaunchAddressAsync("http://site.example/");
    ASSERT_TRUE(Finish(operation));
    ASSERT_EQ(Launched().size(), 2u);
    auto const environment = LaunchedEnvironment();
    EXPECT_FALSE(environment.contains("VELT_TEST_HOSTS_OWN"));
    EXPECT_TRUE(environment.contains("VELT_TEST_USERS_OWN"));
    EXPECT_TRUE(environment.contains("XDG_DATA_HOME"));
}

TEST_F(DesktopLauncherTest, WithoutADefaultBrowserTheResultIsFalseRatherThanAnError) {
    auto operation = launcher.LaunchAddressAsync("http://site.example/");
    ASSERT_TRUE(Finish(operation));
    EXPECT_EQ(operation.Status(), AsyncStatus::Completed);
    EXPECT_FALSE(operation.GetResults());
}

TEST_F(DesktopLauncherTest, ANullAddressFailsTheOperationNotTheCall) {
    IAsyncOperation<bool> operation;
    EXPECT_NO_THROW(operation = launcher.LaunchUriAsync(nullptr));
    EXPECT_EQ(operation.Status(), AsyncStatus::Error);
    EXPECT_THROW(operation.GetResults(), NullReferenceException);
}
