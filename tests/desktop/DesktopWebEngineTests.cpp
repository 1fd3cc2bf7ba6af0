#include "DesktopTesting.h"
#include "DesktopWebEngine.h"
#include "Windows.UI.Xaml.Controls.h"

#include <gtest/gtest.h>

using namespace Velt::Platform;
using namespace Velt::Platform::Desktop;
using namespace Velt::Platform::Desktop::Testing;
using Windows::Foundation::Uri;
using Windows::Web::WebErrorStatus;

namespace {

// Writes down every report, as "completed <address>" or "failed <address> <status>".
class RecordingEvents final : public IWebEngineEvents {
public:
    void OnEngineNavigationCompleted(WebNavigationResult const& result) override {
        log.push_back("completed " + (result.uri ? result.uri->AbsoluteUri() : std::string()));
    }
    void OnEngineNavigationFailed(WebNavigationResult const& result) override {
        log.push_back("failed " + (result.uri ? result.uri->AbsoluteUri() : std::string()) + " " +
                      std::to_string(result.webErrorStatus));
    }
    std::vector<std::string> log;
};

class DesktopWebEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = InstallHost();
        engine = std::make_unique<DesktopWebEngine>(events);
    }
    void TearDown() override {
        engine.reset();
        SetHost(nullptr);
    }

    // Waits for the next report, and then a little longer to catch any second report for the
    // same navigation.
    bool NextReport() {
        auto const before = events.log.size();
        bool const reported = PumpUntil([&] { return events.log.size() > before; });
        PumpUntil([&] { return !webkit_web_view_is_loading(engine->View()); });
        PumpFor(std::chrono::milliseconds(300));
        return reported;
    }

    static std::shared_ptr<Uri> At(std::string const& address) {
        return Windows::Foundation::make<Uri>(address);
    }
    static std::string Failed(std::string const& address) {
        return "failed " + address + " " +
               std::to_string(static_cast<int>(WebErrorStatus::CannotConnect));
    }

    std::shared_ptr<DesktopHost> host;
    RecordingEvents events;
    std::unique_ptr<DesktopWebEngine> engine;
};

} // namespace

TEST_F(DesktopWebEngineTest, EachNavigationReportsOnceAndHistoryFollowsTheWebView) {
    LoopbackServer server;
    auto const first = server.Address("/first");
    auto const second = server.Address("/second");
    EXPECT_EQ(engine->Source(), nullptr);

    engine->Navigate(At(first));
    ASSERT_TRUE(NextReport());
    engine->Navigate(At(second));
    ASSERT_TRUE(NextReport());
    EXPECT_EQ(*engine->Source(), Uri(second));
    EXPECT_TRUE(engine->CanGoBack());
    EXPECT_FALSE(engine->CanGoForward());

    engine->GoBack();
    ASSERT_TRUE(NextReport());
    EXPECT_EQ(*engine->Source(), Uri(first));
    EXPECT_FALSE(engine->CanGoBack());
    EXPECT_TRUE(engine->CanGoForward());

    engine->Refresh();
    ASSERT_TRUE(NextReport());
    EXPECT_EQ(events.log, (std::vector<std::string>{"completed " + first, "completed " + second,
                                                    "completed " + first, "completed " + first}));
    EXPECT_EQ(server.Requests().back(), "/first");
}

TEST_F(DesktopWebEngineTest, AFailedLoadReportsOnlyTheFailureAndShowsNoErrorPageOfWebKit) {
    auto const address = "http://127.0.0.1:" + std::to_string(FreePort()) + "/";
    engine->Navigate(At(address));
    ASSERT_TRUE(NextReport());
    EXPECT_EQ(events.log, (std::vector<std::string>{Failed(address)}));
    // WebKit's error page would be a page of its own, committed under the failed address.
    auto const* shown = webkit_web_view_get_uri(engine->View());
    EXPECT_STREQ(shown ? shown : "", "");
    EXPECT_EQ(webkit_web_view_get_title(engine->View()), nullptr);
    EXPECT_FALSE(engine->CanGoBack());
}

// WebKit's own reload would do nothing after a failed first load and would reload the previous
// page after a failed navigation away from it; a retry has to load the failed address.
TEST_F(DesktopWebEngineTest, RefreshAfterAFailureLoadsTheFailedAddressAgain) {
    for (bool fromAPage : {false, true}) {
        SCOPED_TRACE(fromAPage ? "failed navigation from a page" : "failed first load");
        events.log.clear();
        engine = std::make_unique<DesktopWebEngine>(events);
        LoopbackServer page;
        if (fromAPage) {
            engine->Navigate(At(page.Address("/before")));
            ASSERT_TRUE(NextReport());
        }
        auto const port = FreePort();
        auto const address = "http://127.0.0.1:" + std::to_string(port) + "/retry";
        engine->Navigate(At(address));
        ASSERT_TRUE(NextReport());
        ASSERT_EQ(events.log.back(), Failed(address));

        LoopbackServer back(port); // the server is up again
        engine->Refresh();
        ASSERT_TRUE(NextReport());
        EXPECT_EQ(events.log.back(), "completed " + address);
        EXPECT_EQ(back.Requests(), (std::vector<std::string>{"/retry"}));
        EXPECT_EQ(*engine->Source(), Uri(address));

        // Once the page loaded, a refresh is WebKit's reload again.
        engine->Refresh();
        ASSERT_TRUE(NextReport());
        EXPECT_EQ(back.Requests(), (std::vector<std::string>{"/retry", "/retry"}));
    }
}

TEST_F(DesktopWebEngineTest, ALoadReplacedByAnotherReportsOnlyTheOneThatReplacedIt) {
    LoopbackServer server;
    engine->Navigate(At(server.Address("/replaced")));
    engine->Navigate(At(server.Address("/shown")));
    ASSERT_TRUE(NextReport());
    EXPECT_EQ(events.log, (std::vector<std::string>{"completed " + server.Address("/shown")}));
}

TEST_F(DesktopWebEngineTest, AnEngineReportsNothingOnceItIsGone) {
    LoopbackServer server;
    engine->Navigate(At(server.Address("/gone")));
    engine.reset();
    PumpFor(std::chrono::milliseconds(1500));
    EXPECT_TRUE(events.log.empty());
}
