#pragma once

// Shows the application's window as a GtkApplicationWindow (a plain GtkWindow when no
// GtkApplication runs, as in tests) with the widget of the window's content inside.
//
// When the user closes the window, the page in it has its say first (a page with unsaved input
// asks whether to leave), and the window closes only when the page agrees. A page that calls
// window.close() by itself does not close the window: the user opened it.
//
// Tab and Shift+Tab cycle through the window's buttons and its page, with the focus shown: within
// the page the page moves the focus among its own links, and when it runs out the cycle goes on
// to the page's neighbour.

#include "GRef.h"
#include "Velt.Platform.Host.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>

namespace Velt::Platform::Desktop {

class DesktopPresenter final : public IWindowPresenter {
public:
    explicit DesktopPresenter(std::string title);
    ~DesktopPresenter() override;
    DesktopPresenter(DesktopPresenter const&) = delete;
    DesktopPresenter& operator=(DesktopPresenter const&) = delete;

    void Activate(Windows::UI::Xaml::Window& window) override;
    void ContentChanged(Windows::UI::Xaml::Window& window) override;

    // The application new windows belong to; null for none.
    void Application(GtkApplication* application) noexcept { _application = application; }
    // The native window, once the window was first activated and until it is closed.
    GtkWindow* NativeWindow() const noexcept { return GTK_WINDOW(_native.get()); }
    int ActivateCount() const noexcept { return _activateCount; }
    // Closes the native window, if one is open, without asking its page.
    void Close();

    // From now on, while the page of `view` is fullscreen, its window shows nothing but the view:
    // whatever takes room beside it (the command bar) hides, and shows again when fullscreen ends.
    static void FollowFullscreen(WebKitWebView* view);

    static constexpr int DefaultWidth = 1024;
    static constexpr int DefaultHeight = 720;

private:
    static gboolean OnCloseRequest(GtkWindow* native, gpointer self);
    static void OnPageAgreesToClose(WebKitWebView* page, gpointer self);
    static gboolean OnKeyPressed(GtkEventControllerKey* keys, guint key, guint code,
                                 GdkModifierType state, gpointer self);
    static void OnPressed(GtkGestureClick* clicks, int count, double x, double y, gpointer self);
    static void OnFocusMoved(GObject* native, GParamSpec*, gpointer self);
    GtkWidget* MoveFocus(GtkWidget* from, bool backward);
    static gboolean OnEnterFullscreen(WebKitWebView* view, gpointer);
    static gboolean OnLeaveFullscreen(WebKitWebView* view, gpointer);
    void ShowContent(Windows::UI::Xaml::Window& window);
    void Forget(GtkWindow* native);

    std::string const _title;
    GtkApplication* _application = nullptr;
    GRef<GtkWidget> _native;
    // The window's own key and click handling, for Tab; the window owns them.
    GtkEventController* _keys = nullptr;
    GtkEventController* _clicks = nullptr;
    // Work queued for a window finds out through this whether the presenter still exists.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    int _activateCount = 0;
    // The page asked whether the window may close, while the user's close waits for its answer.
    GRef<GtkWidget> _askedPage;
    // The page agreed: the next close request closes the window.
    bool _pageAgreed = false;
    // Inside the call that asks the page.
    bool _askingPage = false;
    // A Tab went to the page, in this direction: when the page gives the focus away, it goes on
    // to the page's neighbour that way.
    enum class TabInPage { None, Forward, Backward } _tabInPage = TabInPage::None;
    GtkWidget* _tabPage = nullptr;
    guint32 _tabTime = 0;
    // That Tab is the one that went into the page from the stop before it.
    bool _enteringPage = false;
    bool _movingFocus = false;
};

} // namespace Velt::Platform::Desktop
