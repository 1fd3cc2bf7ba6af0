#include "PopupWindow.h"

namespace Velt::Platform::Desktop {

void PopupWindow::ServeWindowOpen(WebKitWebView* view) {
    g_signal_connect(view, "create", G_CALLBACK(OnCreate), nullptr);
}

PopupWindow::PopupWindow(WebKitWebView* opener)
    : _view(GRef<GtkWidget>::Sink(
          GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, nullptr)))) {
    // Weakly: a window that is referenced is not disposed when it is closed, and its popups go
    // only when it is.
    g_weak_ref_init(&_openerWindow, nullptr);
    if (auto* root = gtk_widget_get_root(GTK_WIDGET(opener)); root && GTK_IS_WINDOW(root))
        g_weak_ref_set(&_openerWindow, root);
    g_signal_connect(_view.get(), "ready-to-show", G_CALLBACK(OnReadyToShow), this);
    g_signal_connect(_view.get(), "close", G_CALLBACK(OnClose), this);
    g_signal_connect(_view.get(), "notify::title", G_CALLBACK(OnTitle), this);
    ServeWindowOpen(WEBKIT_WEB_VIEW(_view.get()));
}

PopupWindow::~PopupWindow() {
    g_weak_ref_clear(&_openerWindow);
    g_signal_handlers_disconnect_by_data(_view.get(), this);
}

GtkWidget* PopupWindow::OnCreate(WebKitWebView* opener, WebKitNavigationAction* action, gpointer) {
    // Only a script that runs for the user's click may open a window; a link that targets a new
    // window is no window.open and is not shown in a popup.
    if (!webkit_navigation_action_is_user_gesture(action) ||
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)
        return nullptr;
    auto* popup = new PopupWindow(opener);
    return popup->_view.get();
}

void PopupWindow::OnReadyToShow(WebKitWebView* view, gpointer self) {
    auto& popup = *static_cast<PopupWindow*>(self);
    if (popup._window)
        return;
    auto* opener = static_cast<GtkWindow*>(g_weak_ref_get(&popup._openerWindow));
    auto* window = gtk_window_new();
    popup._window = window;
    if (opener) {
        if (auto* application = gtk_window_get_application(opener))
            gtk_window_set_application(GTK_WINDOW(window), application);
        gtk_window_set_transient_for(GTK_WINDOW(window), opener);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(window), true);
        g_object_unref(opener);
    }
    gtk_window_set_default_size(GTK_WINDOW(window), DefaultWidth, DefaultHeight);
    auto const* title = webkit_web_view_get_title(view);
    gtk_window_set_title(GTK_WINDOW(window), title ? title : "");
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
    g_signal_connect(window, "close-request", G_CALLBACK(OnCloseRequest), self);
    g_signal_connect(window, "destroy", G_CALLBACK(OnDestroy), self);
    gtk_window_present(GTK_WINDOW(window));
}

void PopupWindow::OnClose(WebKitWebView*, gpointer self) {
    auto& popup = *static_cast<PopupWindow*>(self);
    if (popup._window)
        gtk_window_destroy(GTK_WINDOW(popup._window));
    else
        delete &popup;
}

gboolean PopupWindow::OnCloseRequest(GtkWindow*, gpointer self) {
    // The page has its say first; it closes the window through "close" when it agrees.
    webkit_web_view_try_close(WEBKIT_WEB_VIEW(static_cast<PopupWindow*>(self)->_view.get()));
    return true;
}

void PopupWindow::OnDestroy(GtkWidget* window, gpointer self) {
    g_signal_handlers_disconnect_by_data(window, self);
    delete static_cast<PopupWindow*>(self);
}

void PopupWindow::OnTitle(GObject* view, GParamSpec*, gpointer self) {
    auto& popup = *static_cast<PopupWindow*>(self);
    auto const* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
    if (popup._window)
        gtk_window_set_title(GTK_WINDOW(popup._window), title ? title : "");
}

} // namespace Velt::Platform::Desktop
