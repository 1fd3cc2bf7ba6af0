#pragma once

// A window that a page opens with window.open from a user's click, as sign-in pages do: a web
// view related to the page's (the same session, and window.opener to post back to), in a small
// window of its own without the command bar. It closes when its page calls window.close(), when
// the user closes it (after its page agreed), and with the window it was opened from.
//
// window.open without a user gesture stays blocked. Links that open a new window never come here:
// the main web view follows those itself.

#include "GRef.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace Velt::Platform::Desktop {

class PopupWindow {
public:
    // Serves window.open for the page of `view` from now on.
    static void ServeWindowOpen(WebKitWebView* view);

    static constexpr int DefaultWidth = 480;
    static constexpr int DefaultHeight = 640;

private:
    explicit PopupWindow(WebKitWebView* opener);
    ~PopupWindow();
    PopupWindow(PopupWindow const&) = delete;
    PopupWindow& operator=(PopupWindow const&) = delete;

    static GtkWidget* OnCreate(WebKitWebView* opener, WebKitNavigationAction* action, gpointer);
    static void OnReadyToShow(WebKitWebView* view, gpointer self);
    static void OnClose(WebKitWebView* view, gpointer self);
    static gboolean OnCloseRequest(GtkWindow* window, gpointer self);
    static void OnDestroy(GtkWidget* window, gpointer self);
    static void OnTitle(GObject* view, GParamSpec*, gpointer self);

    GRef<GtkWidget> _view;
    // The window the popup was opened from: it owns the popup's window.
    GWeakRef _openerWindow;
    GtkWidget* _window = nullptr;
};

} // namespace Velt::Platform::Desktop
