#include "DesktopTesting.h"
#include "DesktopWebEngine.h"
#include "PopupWindow.h"
#include "WidgetPeer.h"
#include "Windows.UI.Xaml.Controls.h"
#include "XKeyboard.h"

#include <gtest/gtest.h>

using namespace Velt::Platform;
using namespace Velt::Platform::Desktop;
using namespace Velt::Platform::Desktop::Testing;
using namespace Windows::UI::Xaml;
using Windows::Foundation::make;

namespace {

class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = InstallHost();
        // The page's layout: the command bar over the web view, and the loading and failure
        // panels (collapsed) over the web view.
        auto grid = make<Controls::Grid>();
        grid->AddRowDefinition(Controls::GridLength::Parse("Auto"));
        grid->AddRowDefinition(Controls::GridLength::Parse("*"));
        bar = make<Controls::StackPanel>();
        bar->Orientation(Controls::Orientation::Horizontal);
        for (auto const* name : {"Back", "Forward", "Refresh", "Open in browser"}) {
            auto button = make<Controls::Button>();
            button->Content(Windows::Foundation::box(std::string(name)));
            bar->AppendChild(button);
            buttons.push_back(button);
        }
        web = make<Controls::WebView>();
        auto loading = make<Controls::StackPanel>();
        loading->AppendChild(make<Controls::TextBlock>());
        auto failure = make<Controls::StackPanel>();
        failure->AppendChild(make<Controls::HyperlinkButton>());
        grid->AppendChild(bar);
        for (auto const& child : std::vector<std::shared_ptr<UIElement>>{web, loading, failure}) {
            grid->AppendChild(child);
            Controls::Grid::SetRow(*child, 1);
        }
        loading->Visibility(Visibility::Collapsed);
        failure->Visibility(Visibility::Collapsed);
        auto window = Window::Current();
        window->Content(grid);
        window->Activate();
        native = host->Presenter().NativeWindow();
        ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(native)); }));
    }
    void TearDown() override {
        host->Presenter().Close();
        Window::ResetCurrent();
        SetHost(nullptr);
    }
    WebKitWebView* View() const {
        return dynamic_cast<DesktopWebEngine&>(ElementAccess::Engine(*web)).View();
    }
    static GtkWidget* W(std::shared_ptr<UIElement> const& element) {
        return WidgetPeer::Of(element.get())->Widget();
    }
    // Shows `body` as a page of the server, and waits until it is there.
    void Show(std::string const& body, std::string const& path = "/page") {
        webkit_web_view_load_html(
            View(),
            ("<html><head><title>ready</title></head><body>" + body + "</body></html>").c_str(),
            server.Address(path).c_str());
        ASSERT_TRUE(PumpUntil([&] {
            auto const* title = webkit_web_view_get_title(View());
            return !webkit_web_view_is_loading(View()) && title && std::string(title) == "ready";
        }));
    }
    void Run(WebKitWebView* view, std::string const& script) {
        webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
    }
    // What a script in the page of `view` evaluates to, as a string.
    static std::string Evaluate(WebKitWebView* view, std::string const& script) {
        struct Result {
            bool done = false;
            std::string value;
        } result;
        webkit_web_view_evaluate_javascript(
            view, script.c_str(), -1, nullptr, nullptr, nullptr,
            +[](GObject* source, GAsyncResult* async, gpointer data) {
                auto& result = *static_cast<Result*>(data);
                if (auto* value = webkit_web_view_evaluate_javascript_finish(
                        WEBKIT_WEB_VIEW(source), async, nullptr)) {
                    auto* text = jsc_value_to_string(value);
                    result.value = text ? text : "";
                    g_free(text);
                    g_object_unref(value);
                }
                result.done = true;
            },
            &result);
        PumpUntil([&] { return result.done; });
        return result.value;
    }
    static std::string Title(WebKitWebView* view) {
        auto const* title = webkit_web_view_get_title(view);
        return title ? title : "";
    }

    // Where the focus is: a button's number, "one" and "two" for the page's links, or "page" for
    // the page with none of its links focused.
    std::string Focused() {
        auto* focus = gtk_window_get_focus(native);
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (focus == W(buttons[i]))
                return std::to_string(i);
        if (focus == GTK_WIDGET(View()))
            return Evaluate(View(), "document.activeElement.id || 'page'");
        return focus ? G_OBJECT_TYPE_NAME(focus) : "nothing";
    }
    struct Step {
        bool shift;
        char const* then;
    };
    // Presses Tab (or Shift+Tab) for each step, and sees the focus land where the step says, shown,
    // and stay there.
    void Walk(std::vector<Step> const& steps) {
        for (auto const& step : steps) {
            auto const before = Focused();
            ASSERT_TRUE(PressKey(native, GDK_KEY_Tab, step.shift));
            EXPECT_TRUE(
                PumpUntil([&] { return Focused() == step.then; }, std::chrono::milliseconds(3000)))
                << (step.shift ? "Shift+Tab" : "Tab") << " from " << before << " went to "
                << Focused() << ", not " << step.then;
            PumpFor(std::chrono::milliseconds(150));
            EXPECT_EQ(Focused(), step.then) << "the focus moved on by itself";
            EXPECT_TRUE(gtk_window_get_focus_visible(native)) << "at " << step.then;
        }
        // The last releases reach GTK before the window goes: one lost there leaves Shift held
        // for whatever window comes next on the display.
        PumpFor(std::chrono::milliseconds(500));
    }

    std::shared_ptr<DesktopHost> host;
    LoopbackServer server;
    std::shared_ptr<Controls::StackPanel> bar;
    std::vector<std::shared_ptr<Controls::Button>> buttons;
    std::shared_ptr<Controls::WebView> web;
    GtkWindow* native = nullptr;
};

// Every window open now, the main one first.
std::vector<GtkWindow*> Toplevels() {
    std::vector<GtkWindow*> all;
    auto* list = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(list); ++i) {
        auto* w = GTK_WINDOW(g_list_model_get_item(list, i));
        all.push_back(w);
        g_object_unref(w);
    }
    return all;
}

} // namespace

// A sign-in page opened from a click: a small window without the command bar, whose page shares
// the session and has window.opener, and which its own page can close. The main window stays
// open when its page calls window.close().
TEST_F(DesktopWindowTest, WindowOpenFromAClickOpensARelatedPopupThatItsPageCanClose) {
    Show("<button id=open onclick=\"document.cookie = 'session=1'; "
         "document.title = 'opened ' + (window.open('/login') !== null)\">Sign in</button>");
    Run(View(), "document.getElementById('open').click()");
    ASSERT_TRUE(PumpUntil([&] { return Toplevels().size() == 2; }));
    ASSERT_TRUE(PumpUntil([&] { return Title(View()) == "opened true"; }));
    GtkWindow* popup = nullptr;
    for (auto* window : Toplevels())
        if (window != native)
            popup = window;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(gtk_window_get_transient_for(popup), native);
    auto* popupView = gtk_window_get_child(popup);
    ASSERT_TRUE(WEBKIT_IS_WEB_VIEW(popupView));
    int width = 0, height = 0;
    gtk_window_get_default_size(popup, &width, &height);
    EXPECT_EQ(width, PopupWindow::DefaultWidth);
    EXPECT_EQ(height, PopupWindow::DefaultHeight);
    ASSERT_TRUE(PumpUntil([&] {
        return Title(WEBKIT_WEB_VIEW(popupView)) == "/login" &&
               !webkit_web_view_is_loading(WEBKIT_WEB_VIEW(popupView));
    }));
    EXPECT_STREQ(gtk_window_get_title(popup), "/login");

    Run(WEBKIT_WEB_VIEW(popupView),
        "document.title = (window.opener !== null) + ' ' + document.cookie");
    ASSERT_TRUE(PumpUntil([&] { return Title(WEBKIT_WEB_VIEW(popupView)) != "/login"; }));
    EXPECT_EQ(Title(WEBKIT_WEB_VIEW(popupView)), "true session=1");

    Run(WEBKIT_WEB_VIEW(popupView), "window.close()");
    ASSERT_TRUE(PumpUntil([&] { return Toplevels().size() == 1; }));

    Run(View(), "window.close(); document.title = 'still here'");
    ASSERT_TRUE(PumpUntil([&] { return Title(View()) == "still here"; }));
    PumpFor(std::chrono::milliseconds(500));
    EXPECT_EQ(host->Presenter().NativeWindow(), native);
    EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(native)));
}

TEST_F(DesktopWindowTest, WindowOpenWithoutAUserGestureStaysBlocked) {
    Show("<script>document.title = window.open('/login') === null ? 'ready' : 'opened'</script>");
    PumpFor(std::chrono::milliseconds(500));
    EXPECT_EQ(Title(View()), "ready");
    EXPECT_EQ(Toplevels().size(), 1u);
    auto const requests = server.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/login"), 0);
}

TEST_F(DesktopWindowTest, APopupClosesWithItsCloseButtonAndWithTheMainWindow) {
    Show("<button id=open onclick=\"window.open('/login')\">Sign in</button>");
    Run(View(), "document.getElementById('open').click()");
    ASSERT_TRUE(PumpUntil([&] { return Toplevels().size() == 2; }));
    gtk_window_close(Toplevels().back());
    ASSERT_TRUE(PumpUntil([&] { return Toplevels().size() == 1; }));
    EXPECT_EQ(Toplevels().front(), native);

    Run(View(), "document.getElementById('open').click()");
    ASSERT_TRUE(PumpUntil([&] { return Toplevels().size() == 2; }));
    gtk_window_close(native);
    ASSERT_TRUE(PumpUntil([&] { return Toplevels().empty(); }));
    EXPECT_EQ(host->Presenter().NativeWindow(), nullptr);
}

// The page's question before it is left: the user's answer decides whether the window closes.
TEST_F(DesktopWindowTest, ClosingTheWindowAsksThePageFirstAndClosesOnlyWhenItAgrees) {
    Show("<input id=text><script>addEventListener('beforeunload', e => "
         "{ if (document.getElementById('text').value) e.preventDefault(); })</script>");
    struct Asked {
        int count = 0;
        bool leave = false;
    } asked;
    g_signal_connect(View(), "script-dialog",
                     G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, Asked* asked) {
                         if (webkit_script_dialog_get_dialog_type(dialog) !=
                             WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
                             return false;
                         ++asked->count;
                         webkit_script_dialog_confirm_set_confirmed(dialog, asked->leave);
                         return true;
                     }),
                     &asked);
    // Unsaved input, typed by the user: a page may only ask once the user has used it.
    gtk_widget_grab_focus(GTK_WIDGET(View()));
    Run(View(), "document.getElementById('text').focus()");
    PumpFor(std::chrono::milliseconds(200));
    ASSERT_TRUE(PressKey(native, GDK_KEY_a));
    PumpFor(std::chrono::milliseconds(300));

    gtk_window_close(native);
    ASSERT_TRUE(PumpUntil([&] { return asked.count == 1; }));
    PumpFor(std::chrono::milliseconds(500));
    EXPECT_EQ(host->Presenter().NativeWindow(), native) << "closed though the user stayed";
    EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(native)));

    asked.leave = true;
    gtk_window_close(native);
    ASSERT_TRUE(PumpUntil([&] { return host->Presenter().NativeWindow() == nullptr; }));
    EXPECT_EQ(asked.count, 2);
    g_signal_handlers_disconnect_by_data(View(), &asked);
}

// The page is asked, but its script never ends: it must not keep the window open.
TEST_F(DesktopWindowTest, APageThatDoesNotAnswerDoesNotKeepTheWindowOpen) {
    Show("<script>addEventListener('beforeunload', e => e.preventDefault())</script>");
    Run(View(), "for (;;) {}");
    PumpFor(std::chrono::milliseconds(300));
    gtk_window_close(native);
    EXPECT_TRUE(PumpUntil([&] { return host->Presenter().NativeWindow() == nullptr; },
                          std::chrono::seconds(30)));
}

TEST_F(DesktopWindowTest, AFullscreenPageHidesTheCommandBarUntilFullscreenEnds) {
    Show("<div id=deck>slides</div>");
    ASSERT_TRUE(gtk_widget_get_visible(W(bar)));
    Run(View(), "document.getElementById('deck').requestFullscreen()"
                ".then(() => document.title = 'fullscreen')");
    ASSERT_TRUE(PumpUntil([&] { return Title(View()) == "fullscreen"; }));
    EXPECT_FALSE(gtk_widget_get_visible(W(bar)));
    EXPECT_TRUE(gtk_widget_get_mapped(W(web)));

    Run(View(), "document.exitFullscreen().then(() => document.title = 'windowed')");
    ASSERT_TRUE(PumpUntil([&] { return Title(View()) == "windowed"; }));
    EXPECT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(W(bar)); }));
}

// Tab goes through the four buttons, then straight to the page's first link and through its
// links, and on from the page's last link to the first button; Shift+Tab goes the same way back.
// The focus is on a stop that shows it all the way.
TEST_F(DesktopWindowTest, TabAndShiftTabCycleThroughTheButtonsAndThePage) {
    Show("<a id=one href='#1'>one</a> <a id=two href='#2'>two</a>");
    gtk_widget_grab_focus(W(buttons[0]));
    Walk({{false, "1"},
          {false, "2"},
          {false, "3"},
          {false, "one"},
          {false, "two"},
          {false, "0"},
          {true, "two"},
          {true, "one"},
          {true, "3"},
          {true, "2"},
          {true, "1"},
          {true, "0"},
          {true, "two"}});
}

// With nothing in it to focus, the page is one stop: it keeps the focus, shown, until the next Tab.
TEST_F(DesktopWindowTest, APageWithoutLinksIsOneStopOfTheCycle) {
    Show("<p>Nothing to follow here.</p>");
    buttons[0]->IsEnabled(false);
    gtk_widget_grab_focus(W(buttons[3]));
    Walk({{false, "page"},
          {false, "1"},
          {true, "page"},
          {true, "3"},
          {true, "2"},
          {true, "1"},
          {true, "page"}});
}
