#include "DesktopHost.h"

#include <gtest/gtest.h>

using Velt::Platform::Desktop::DesktopHost;

// --help and --version are answered by the process itself and end it, as GNOME programs do;
// everything else, options the program does not know among them, stays a launch.
TEST(DesktopCommandLineTest, HelpAndVersionAreAnsweredHereAndAllElseIsALaunch) {
    for (auto const& arguments :
         std::vector<std::vector<std::string>>{{"velt-desktop"},
                                               {"velt-desktop", "again"},
                                               {"velt-desktop", "--page", "home"},
                                               {"velt-desktop", "--", "--help"},
                                               {}}) {
        EXPECT_FALSE(DesktopHost::ReplyLocally(arguments).has_value())
            << DesktopHost::JoinArguments(arguments);
    }

    for (std::string const option : {"--help", "-h"}) {
        auto const reply = DesktopHost::ReplyLocally({"velt-desktop", "again", option});
        ASSERT_TRUE(reply.has_value()) << option;
        EXPECT_EQ(reply->exitStatus, 0);
        EXPECT_EQ(reply->output.rfind("Usage:", 0), 0u) << reply->output;
        EXPECT_NE(reply->output.find("--version"), std::string::npos) << reply->output;
        EXPECT_EQ(reply->error, "");
    }

    auto const version = DesktopHost::ReplyLocally({"velt-desktop", "--version"});
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->exitStatus, 0);
    EXPECT_EQ(version->output, "velt-desktop " VELT_VERSION "\n");
}

// A GApplication service waits to be activated over D-Bus, which nothing here does: it would run
// for ever with no window, so it is refused.
TEST(DesktopCommandLineTest, RunningAsAServiceIsRefusedWithAMessage) {
    auto const reply = DesktopHost::ReplyLocally({"velt-desktop", "--gapplication-service"});
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->exitStatus, 1);
    EXPECT_EQ(reply->output, "");
    EXPECT_NE(reply->error.find("--gapplication-service is not supported"), std::string::npos)
        << reply->error;
}
