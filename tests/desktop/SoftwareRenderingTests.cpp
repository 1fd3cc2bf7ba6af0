/*
 * Checks how rendering variables are picked for a machine with or without a GPU, first on made-up
 * inputs and then on the real process. The parameterised cases feed a map in place of the
 * environment to the choice and compare the result exactly. The GPU tests point the detection at a
 * temporary folder that stands in for the device folder. The last test lets a real host apply its
 * choice and then asks GTK which renderer it ended up with, so it needs a display and must work
 * out its expectation before the host exists.
 */
#include "DesktopHost.h"
#include "SoftwareRendering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <unistd.h>

using namespace Velt::Platform::Desktop;

namespace {

using Variables = std::map<std::string, std::string>;

// One row of the table. `chosen` holds only what must be added, not the resulting environment: a
// variable the user already set is absent from it, even when its value is the one that would have
// been picked.
struct Case {
    char const* name;
    Variables environment;
    bool hasGpu;
    Variables chosen;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Case`; failures then show the row's name instead of its raw bytes.
void PrintTo(Case const& c, std::ostream* out) {
    *out << c.name;
}

Variables Chosen(Case const& c) {
    // A missing name gives null and a name set to nothing gives "", as the real getenv does; the
    // empty renderer row depends on that difference. The pointers stay valid because they point
    // into `c`, which outlives the call.
    auto const getenv = [&](char const* name) -> char const* {
        auto found = c.environment.find(name);
        return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    auto const list = SoftwareRendering::Choose(getenv, c.hasGpu);
    // Going through a map makes the comparison independent of the order of the list.
    return Variables(list.begin(), list.end());
}

class SoftwareRenderingChoice : public ::testing::TestWithParam<Case> {};

Variables const All{{"GSK_RENDERER", "cairo"},
                    {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
                    {"GDK_DEBUG", "gl-disable"}};

// GDK's GL is expected to be turned off only when neither GTK nor WebKit is left to use it. With
// GSK_RENDERER=gl and no GPU, just the WebKit variable is added; with GSK_RENDERER=cairo,
// gl-disable is added as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoftwareRenderingChoice,
    ::testing::Values(Case{"NoGpuTakesEveryCheaperPath", {}, false, All},
                      Case{"AGpuKeepsTheDefaults", {}, true, {}},
                      Case{
                          "AGpuKeepsTheDefaultsWhateverIsSet", {{"GSK_RENDERER", "ngl"}}, true, {}},
                      Case{"TheUsersRendererForGtkStaysAndKeepsGdksGl",
                           {{"GSK_RENDERER", "gl"}},
                           false,
                           {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}}},
                      Case{"TheUsersCairoRendererNeedsNoGl",
                           {{"GSK_RENDERER", "cairo"}},
                           false,
                           {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}, {"GDK_DEBUG", "gl-disable"}}},
                      Case{"AnEmptyRendererCountsAsUnset", {{"GSK_RENDERER", ""}}, false, All},
                      Case{"TheUsersCompositingChoiceStaysAndKeepsGdksGl",
                           {{"WEBKIT_FORCE_COMPOSITING_MODE", "1"}},
                           false,
                           {{"GSK_RENDERER", "cairo"}}},
                      Case{"AnyOfWebKitsRenderingVariablesIsTheUsersChoice",
                           {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}},
                           false,
                           {{"GSK_RENDERER", "cairo"}}},
                      Case{"CompositingTurnedOffByTheUserNeedsNoGl",
                           {{"GSK_RENDERER", "cairo"}, {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}},
                           false,
                           {{"GDK_DEBUG", "gl-disable"}}},
                      Case{"CompositingLeftOnByTheUserKeepsGdksGl",
                           {{"WEBKIT_DISABLE_COMPOSITING_MODE", "0"}},
                           false,
                           {{"GSK_RENDERER", "cairo"}}},
                      Case{"TheUsersGdkDebuggingStays",
                           {{"GDK_DEBUG", "events"}},
                           false,
                           {{"GSK_RENDERER", "cairo"}, {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}}},
                      Case{"BothChosenByTheUserLeavesNothing",
                           {{"GSK_RENDERER", "vulkan"}, {"WEBKIT_DISABLE_COMPOSITING_MODE", "0"}},
                           false,
                           {}}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_P(SoftwareRenderingChoice, SetsOnlyWhatTheUserLeftOpen) {
    EXPECT_EQ(Chosen(GetParam()), GetParam().chosen);
}

class SoftwareRenderingGpu : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        dri = std::filesystem::temp_directory_path() /
              ("velt-dri-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dri);
    }
    // A folder that is already gone is no error here, so a test may remove it itself.
    void TearDown() override { std::filesystem::remove_all(dri); }
    bool HasGpu(Variables const& environment = {}) {
        auto const getenv = [&](char const* name) -> char const* {
            auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        };
        return SoftwareRendering::HasGpu(getenv, dri.string());
    }
    // Makes an ordinary one-byte file, not a device node.
    void Touch(char const* name) { std::ofstream(dri / name).put('\0'); }
    std::filesystem::path dri;
};

TEST_F(SoftwareRenderingGpu, ARenderNodeIsAGpuAndADisplayCardAloneIsNot) {
    // The steps build on each other: the files stay, so the last two checks run with the render
    // node present and show that the variable overrules it when "1" but not when "0".
    EXPECT_FALSE(HasGpu());
    Touch("card0");
    EXPECT_FALSE(HasGpu());
    Touch("renderD128");
    EXPECT_TRUE(HasGpu());
    EXPECT_FALSE(HasGpu({{"LIBGL_ALWAYS_SOFTWARE", "1"}}));
    EXPECT_TRUE(HasGpu({{"LIBGL_ALWAYS_SOFTWARE", "0"}}));
}

TEST_F(SoftwareRenderingGpu, NoDeviceFolderIsNoGpu) {
    std::filesystem::remove_all(dri);
    EXPECT_FALSE(HasGpu());
}

// Each test runs in a process of its own, so here GTK has not started yet: the host makes its
// choice before GTK reads it, and GTK then draws with what was chosen.
TEST(SoftwareRenderingHost, TheHostChoosesBeforeGtkStartsAndGtkDrawsWithIt) {
    // Values inherited from the shell would count as the user's choice and shrink the expected
    // list.
    for (auto const* name : {"GSK_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE", "GDK_DEBUG"})
        unsetenv(name);
    auto const getenv = [](char const* name) { return std::getenv(name); };
    auto const hasGpu = SoftwareRendering::HasGpu(getenv, "/dev/dri");
    // Must come before the host is made: once the host has set these variables, the same call
    // would take them for the user's own and leave them out.
    auto const expected = SoftwareRendering::Choose(getenv, hasGpu);
    EXPECT_EQ(expected.empty(), hasGpu);

    DesktopHost host({"velt-desktop-tests"});
    for (auto const& [name, value] : expected) {
        // Stops the test on null, which must not reach the string comparison below.
        ASSERT_NE(std::getenv(name.c_str()), nullptr) << name;
        EXPECT_EQ(std::getenv(name.c_str()), value);
    }

    ASSERT_TRUE(gtk_init_check());
    auto* window = gtk_window_new();
    // The renderer exists only once the window is realized; showing it is not needed.
    gtk_widget_realize(window);
    auto* renderer = gtk_native_get_renderer(GTK_NATIVE(window));
    ASSERT_NE(renderer, nullptr);
    // With a GPU the renderer is GTK's own pick, so only its existence is checked.
    if (!hasGpu) {
        EXPECT_STREQ(G_OBJECT_TYPE_NAME(renderer), "GskCairoRenderer");
        GError* error = nullptr;
        EXPECT_FALSE(gdk_display_prepare_gl(gdk_display_get_default(), &error));
        g_clear_error(&error);
    }
    gtk_window_destroy(GTK_WINDOW(window));
}

} // namespace
