#include "DesktopTesting.h"
#include "DesktopWebEngine.h"
#include "Windows.UI.Xaml.Controls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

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
        engine = std::make_unique<DesktopWebEngine>(events, launcher);
    }
    void TearDown() override {
        engine.reset();
        SetHost(nullptr);
    }

    // Waits for the next report, and then a little longer to catch any second report for the
    // same navigation.
    bool NextReport() {
        return ReportAfter([] {});
    }
    // The same for a report that may come before `act` returns.
    bool ReportAfter(std::function<void()> const& act) {
        auto const before = events.log.size();
        act();
        bool const reported = PumpUntil([&] { return events.log.size() > before; });
        PumpUntil([&] { return !webkit_web_view_is_loading(engine->View()); });
        PumpFor(std::chrono::milliseconds(300));
        return reported;
    }

    // Runs a script in the page the way the user's own action would (WebKit counts it as a user
    // gesture).
    void Run(std::string const& script) {
        webkit_web_view_evaluate_javascript(engine->View(), script.c_str(), -1, nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    }
    void Click(std::string const& id) { Run("document.getElementById('" + id + "').click()"); }
    void Load(std::string const& address) {
        engine->Navigate(At(address));
        ASSERT_TRUE(NextReport());
        ASSERT_EQ(events.log.back(), "completed " + address);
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
    RecordingLauncher launcher;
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
        engine = std::make_unique<DesktopWebEngine>(events, launcher);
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

TEST_F(DesktopWebEngineTest, OfLoadsInARowOnlyTheLastIsMadeAndReported) {
    LoopbackServer server;
    Load(server.Address("/first"));
    for (auto const* path : {"/a", "/b", "/c"})
        engine->Navigate(At(server.Address(path)));
    ASSERT_TRUE(NextReport());
    EXPECT_EQ(events.log.back(), "completed " + server.Address("/c"));
    EXPECT_EQ(events.log.size(), 2u);
    EXPECT_EQ(server.Count("/c"), 1u);
    EXPECT_EQ(server.Count("/a") + server.Count("/b"), 0u);
}

TEST_F(DesktopWebEngineTest, AnEngineReportsNothingOnceItIsGone) {
    LoopbackServer server;
    engine->Navigate(At(server.Address("/gone")));
    engine.reset();
    PumpFor(std::chrono::milliseconds(1500));
    EXPECT_TRUE(events.log.empty());
}

// WebKit keeps characters in an address that RFC 3986 does not allow; the page it shows must
// still be the engine's Source, which is what Open in browser hands over.
TEST_F(DesktopWebEngineTest, AnAddressThatWebKitKeepsRawIsTheAddressShown) {
    LoopbackServer server;
    std::string const raw =
        "/list?ids[]=1&ids[]=2&family=Roboto|Open+Sans&j={%22a%22:1}&b=`x`&p=%zz";
    server.Set("/links",
               LoopbackServer::Page("links", "<a id=\"raw\" href=\"" + raw + "\">raw</a>"));
    Load(server.Address("/links"));

    Click("raw");
    ASSERT_TRUE(NextReport());
    ASSERT_EQ(server.Count(raw), 1u);
    auto const* shown = webkit_web_view_get_uri(engine->View());
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(std::string(shown).find("ids[]=1"), std::string::npos)
        << "WebKit encoded it: " << shown;
    auto const source = engine->Source();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(*source, Uri(shown));
    EXPECT_EQ(source->Query(), "ids%5B%5D=1&ids%5B%5D=2&family=Roboto%7COpen+Sans&j=%7B%22a%22:1%7D"
                               "&b=%60x%60&p=%25zz");
    EXPECT_EQ(events.log.back(), "completed " + source->AbsoluteUri());
}

// Anchors and the page's own history move within one page: WebKit loads nothing, and each move
// is still reported once, so that Back and Forward are read again.
TEST_F(DesktopWebEngineTest, AMoveWithinThePageIsReportedOnceWithoutALoad) {
    LoopbackServer server;
    server.Set("/anchors", LoopbackServer::Page("anchors", "<a id=\"down\" href=\"#end\">down</a>"
                                                           "<div style=\"height:4000px\"></div>"
                                                           "<h1 id=\"end\">end</h1>"));
    auto const page = server.Address("/anchors");
    Load(page);
    EXPECT_FALSE(engine->CanGoBack());

    struct Step {
        std::function<void()> act;
        std::string shown;
        bool back;
        bool forward;
    };
    std::vector<Step> const steps = {
        {[&] { Click("down"); }, page + "#end", true, false},
        {[&] { engine->GoBack(); }, page, false, true},
        {[&] { engine->GoForward(); }, page + "#end", true, false},
        {[&] { Run("history.back()"); }, page, false, true},
        {[&] { Run("history.forward()"); }, page + "#end", true, false},
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.shown);
        auto const before = events.log.size();
        step.act();
        ASSERT_TRUE(NextReport());
        EXPECT_EQ(events.log.size(), before + 1) << "reported more than once";
        EXPECT_EQ(events.log.back(), "completed " + step.shown);
        EXPECT_EQ(*engine->Source(), Uri(step.shown));
        EXPECT_EQ(engine->CanGoBack(), step.back);
        EXPECT_EQ(engine->CanGoForward(), step.forward);
    }
    EXPECT_EQ(server.Count("/anchors"), 1u);
}

// mailto:, tel: and any other scheme the view does not show are not a site that cannot be
// reached: a click hands the address to the system's handler, a script's navigation is dropped,
// and the page stays as it was.
TEST_F(DesktopWebEngineTest, AnAddressOfASchemeTheViewDoesNotShowGoesToTheSystemOnAClick) {
    LoopbackServer server;
    std::vector<std::string> const targets = {"mailto:someone@velt.example?subject=Hello",
                                              "tel:+15550100", "x-velt-app:open?id=1"};
    std::string links;
    for (std::size_t i = 0; i < targets.size(); ++i)
        links += "<a id=\"l" + std::to_string(i) + "\" href=\"" + targets[i] + "\">link</a>" +
                 "<a id=\"b" + std::to_string(i) + "\" target=\"_blank\" href=\"" + targets[i] +
                 "\">new window</a>";
    server.Set("/links", LoopbackServer::Page("links", links));
    auto const page = server.Address("/links");
    Load(page);

    for (std::size_t i = 0; i < targets.size(); ++i) {
        for (char const* kind : {"l", "b"}) {
            SCOPED_TRACE(targets[i] + (kind[0] == 'b' ? " in a new window" : ""));
            launcher.addresses.clear();
            auto const before = events.log;
            Click(kind + std::to_string(i));
            ASSERT_TRUE(PumpUntil([&] { return !launcher.addresses.empty(); }));
            PumpFor(std::chrono::milliseconds(300));
            EXPECT_EQ(launcher.addresses,
                      (std::vector<std::string>{Uri(targets[i]).AbsoluteUri()}));
            EXPECT_EQ(events.log, before);
            EXPECT_EQ(*engine->Source(), Uri(page));
        }
    }

    // Without the user: a page that sends itself to mailto: as it loads.
    launcher.addresses.clear();
    server.Set("/script",
               LoopbackServer::Page("script", "<script>setTimeout(function () { "
                                              "location = 'mailto:someone@velt.example'; "
                                              "}, 0);</script>"));
    Load(server.Address("/script"));
    PumpFor(std::chrono::milliseconds(800));
    EXPECT_TRUE(launcher.addresses.empty());
    EXPECT_EQ(events.log.back(), "completed " + server.Address("/script"));
    EXPECT_EQ(*engine->Source(), Uri(server.Address("/script")));
}

namespace {

// A home folder of its own, with a Downloads folder, each already holding a file that a
// download would be saved as.
class DesktopDownloadTest : public DesktopWebEngineTest {
protected:
    void SetUp() override {
        auto const* run = std::getenv("VELT_TEST_RUN_DIR");
        ASSERT_NE(run, nullptr) << "run this through desktop-with-display";
        home = std::filesystem::path(run) / "home";
        std::filesystem::create_directories(home / "Downloads");
        Write(home / "report.txt", "home's own");
        Write(home / "Downloads" / "report.txt", "downloaded before");
        // GLib reads these once, when first asked: before GTK and WebKit start.
        setenv("HOME", home.c_str(), 1);
        auto const config = std::filesystem::path(std::getenv("XDG_CONFIG_HOME"));
        std::filesystem::create_directories(config);
        Write(config / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
        DesktopWebEngineTest::SetUp();
        ASSERT_EQ(std::string(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)),
                  (home / "Downloads").string());
    }

    static void Write(std::filesystem::path const& path, std::string const& text) {
        std::ofstream(path) << text;
    }
    // Every file under the home folder, with what it holds.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (auto const& entry : std::filesystem::recursive_directory_iterator(home))
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path());
                files[std::filesystem::relative(entry.path(), home).string()] =
                    std::string(std::istreambuf_iterator<char>(in), {});
            }
        return files;
    }

    std::filesystem::path home;
};

} // namespace

// Nothing may be written without the user's say: no download is saved, none replaces a file,
// and the browser gets the address of one that the user clicked (it asks, and saves, itself).
TEST_F(DesktopDownloadTest, ADownloadWritesNoFileAndOnlyAClickedOneGoesToTheBrowser) {
    LoopbackServer server;
    LoopbackServer::Answer attachment;
    attachment.contentType = "text/plain";
    attachment.headers = "Content-Disposition: attachment; filename=\"report.txt\"\r\n";
    attachment.body = "from the site";
    server.Set("/attachment", attachment);
    LoopbackServer::Answer binary;
    binary.contentType = "application/x-velt-binary";
    binary.body = "from the site";
    server.Set("/files/report.txt", binary);
    server.Set("/files/notes.txt", binary);
    server.Set("/downloads",
               LoopbackServer::Page("downloads",
                                    "<a id=\"attachment\" href=\"/attachment\">attachment</a>"
                                    "<a id=\"binary\" href=\"/files/report.txt\">binary</a>"
                                    "<a id=\"attribute\" href=\"/files/notes.txt\" download>"
                                    "download</a>"
                                    "<a id=\"blank\" target=\"_blank\" href=\"/attachment?new\">"
                                    "new window</a>"));
    auto const page = server.Address("/downloads");
    auto const before = Files();
    Load(page);

    for (std::string const link : {"attachment", "binary", "attribute", "blank"}) {
        SCOPED_TRACE(link);
        launcher.addresses.clear();
        Click(link);
        ASSERT_TRUE(PumpUntil([&] { return !launcher.addresses.empty(); }));
        PumpUntil([&] { return !webkit_web_view_is_loading(engine->View()); });
        PumpFor(std::chrono::milliseconds(500));
        auto const expected = link == "attachment"  ? "/attachment"
                              : link == "binary"    ? "/files/report.txt"
                              : link == "attribute" ? "/files/notes.txt"
                                                    : "/attachment?new";
        EXPECT_EQ(launcher.addresses, (std::vector<std::string>{server.Address(expected)}));
        EXPECT_EQ(*engine->Source(), Uri(page));
        for (auto const& entry : events.log)
            EXPECT_EQ(entry.rfind("failed", 0), std::string::npos) << entry;
    }

    // A page that starts a download by itself, as it loads.
    launcher.addresses.clear();
    server.Set("/script", LoopbackServer::Page("script", "<script>setTimeout(function () { "
                                                         "location = '/attachment?script'; "
                                                         "}, 0);</script>"));
    Load(server.Address("/script"));
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/attachment?script") == 1; }));
    PumpFor(std::chrono::milliseconds(800));
    EXPECT_TRUE(launcher.addresses.empty());
    EXPECT_EQ(*engine->Source(), Uri(server.Address("/script")));
    for (auto const& entry : events.log)
        EXPECT_EQ(entry.rfind("failed", 0), std::string::npos) << entry;

    EXPECT_EQ(Files(), before);
}

// The program has one window: a link the user clicked for a new one opens in this view, and Back
// returns from it. A script's new window without the user is not opened.
TEST_F(DesktopWebEngineTest, ALinkForANewWindowThatTheUserClickedOpensInThisView) {
    LoopbackServer server;
    server.Set("/blank", LoopbackServer::Page("blank", "<a id=\"new\" target=\"_blank\" "
                                                       "href=\"/opened\">new window</a>"
                                                       "<a id=\"named\" target=\"other\" "
                                                       "href=\"/named\">named window</a>"));
    auto const page = server.Address("/blank");
    Load(page);

    for (std::string const link : {"new", "named"}) {
        SCOPED_TRACE(link);
        auto const target = server.Address(link == "new" ? "/opened" : "/named");
        Click(link);
        ASSERT_TRUE(NextReport());
        EXPECT_EQ(events.log.back(), "completed " + target);
        EXPECT_EQ(*engine->Source(), Uri(target));
        EXPECT_TRUE(engine->CanGoBack());
        engine->GoBack();
        ASSERT_TRUE(NextReport());
        EXPECT_EQ(*engine->Source(), Uri(page));
    }

    // The same link clicked by the page's own script, with no user gesture.
    auto const reports = events.log.size();
    Run("setTimeout(function () { document.getElementById('new').click(); }, 1500)");
    PumpFor(std::chrono::milliseconds(2500));
    EXPECT_EQ(events.log.size(), reports);
    EXPECT_EQ(server.Count("/opened"), 1u);
    EXPECT_EQ(*engine->Source(), Uri(page));
}

// WebKit's reload of a first load that never answers does nothing, and from a page it drops the
// load for that page: a refresh restarts the load that waits.
TEST_F(DesktopWebEngineTest, RefreshRestartsALoadThatStillWaits) {
    for (bool fromAPage : {false, true}) {
        SCOPED_TRACE(fromAPage ? "a link followed from a page" : "the first load");
        events.log.clear();
        engine = std::make_unique<DesktopWebEngine>(events, launcher);
        LoopbackServer server;
        server.Set("/stalls", LoopbackServer::Stall());
        server.Set("/page",
                   LoopbackServer::Page("page", "<a id=\"stalls\" href=\"/stalls\">x</a>"));
        if (fromAPage) {
            Load(server.Address("/page"));
            Click("stalls");
        } else {
            engine->Navigate(At(server.Address("/stalls")));
        }
        ASSERT_TRUE(PumpUntil([&] { return server.Count("/stalls") == 1; }));
        PumpFor(std::chrono::milliseconds(300));

        server.Set("/stalls", LoopbackServer::Page("answered", ""));
        engine->Refresh();
        ASSERT_TRUE(NextReport());
        EXPECT_EQ(server.Count("/stalls"), 2u);
        EXPECT_EQ(events.log.back(), "completed " + server.Address("/stalls"));
        EXPECT_EQ(server.Count("/page"), fromAPage ? 1u : 0u);
    }
}

// A navigation with no response fails after ResponseTimeout, with the timeout status, and a
// refresh then loads it again. This waits the real thirty seconds.
TEST_F(DesktopWebEngineTest, ANavigationWithNoResponseFailsWithTheTimeoutStatus) {
    LoopbackServer server;
    server.Set("/stalls", LoopbackServer::Stall());
    auto const address = server.Address("/stalls");
    auto const start = std::chrono::steady_clock::now();
    engine->Navigate(At(address));
    ASSERT_TRUE(PumpUntil([&] { return !events.log.empty(); },
                          DesktopWebEngine::ResponseTimeout + std::chrono::seconds(10)));
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              DesktopWebEngine::ResponseTimeout - std::chrono::seconds(1));
    PumpFor(std::chrono::milliseconds(500));
    EXPECT_EQ(events.log, (std::vector<std::string>{
                              "failed " + address + " " +
                              std::to_string(static_cast<int>(WebErrorStatus::Timeout))}));
    EXPECT_FALSE(webkit_web_view_is_loading(engine->View()));

    server.Set("/stalls", LoopbackServer::Page("answered", ""));
    engine->Refresh();
    ASSERT_TRUE(NextReport());
    EXPECT_EQ(events.log.back(), "completed " + address);
    EXPECT_EQ(server.Count("/stalls"), 2u);
}

// The web process can die (killed, out of memory, crashed): the navigation fails, the address
// stays that of the page shown, and a refresh brings that page back with its history.
TEST_F(DesktopWebEngineTest, AWebProcessThatDiesFailsTheNavigationAndRefreshLoadsThePageAgain) {
    LoopbackServer server;
    auto const first = server.Address("/first");
    auto const second = server.Address("/second");
    Load(first);
    Load(second);

    ASSERT_TRUE(ReportAfter([&] { webkit_web_view_terminate_web_process(engine->View()); }));
    EXPECT_EQ(events.log.back(), "failed " + second + " 0");
    EXPECT_EQ(*engine->Source(), Uri(second));
    EXPECT_TRUE(engine->CanGoBack());

    engine->Refresh();
    ASSERT_TRUE(NextReport());
    EXPECT_EQ(events.log.back(), "completed " + second);
    EXPECT_EQ(server.Count("/second"), 2u);
    EXPECT_TRUE(engine->CanGoBack());
    engine->GoBack();
    ASSERT_TRUE(NextReport());
    EXPECT_EQ(events.log.back(), "completed " + first);

    // While a load waits, that load is what failed, and what a refresh loads.
    server.Set("/stalls", LoopbackServer::Stall());
    auto const stalls = server.Address("/stalls");
    engine->Navigate(At(stalls));
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/stalls") == 1; }));
    ASSERT_TRUE(ReportAfter([&] { webkit_web_view_terminate_web_process(engine->View()); }));
    EXPECT_EQ(events.log.back(), "failed " + stalls + " 0");
    server.Set("/stalls", LoopbackServer::Page("answered", ""));
    engine->Refresh();
    ASSERT_TRUE(NextReport());
    EXPECT_EQ(events.log.back(), "completed " + stalls);
}
