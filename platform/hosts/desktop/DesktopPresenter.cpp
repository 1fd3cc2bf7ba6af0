#include "DesktopPresenter.h"

#include "WidgetPeer.h"
#include "Widgets.h"
#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Velt::Platform::Desktop {

namespace {

// The widgets that the fullscreen page of a web view hid, to show again when it ends.
constexpr char HiddenKey[] = "velt-fullscreen-hidden";
using HiddenWidgets = std::vector<GRef<GtkWidget>>;

// The web view that `widget` is or lies in, or null.
WebKitWebView* EnclosingPage(GtkWidget* widget) {
    for (; widget; widget = gtk_widget_get_parent(widget)) {
        if (WEBKIT_IS_WEB_VIEW(widget))
            return WEBKIT_WEB_VIEW(widget);
    }
    return nullptr;
}

// Where Tab stops, in order: every button that can be pressed and every page shown.
void AddFocusStops(GtkWidget* widget, std::vector<GtkWidget*>& stops) {
    if (!gtk_widget_get_mapped(widget))
        return;
    if (WEBKIT_IS_WEB_VIEW(widget) || (GTK_IS_BUTTON(widget) && gtk_widget_is_sensitive(widget) &&
                                       gtk_widget_get_focusable(widget))) {
        stops.push_back(widget);
        return;
    }
    for (auto* child = gtk_widget_get_first_child(widget); child;
         child = gtk_widget_get_next_sibling(child))
        AddFocusStops(child, stops);
}

// A page has no focus ring of its own while none of its links has the focus.
constexpr char FocusStyles[] = R"css(
webkitwebview:focus-visible {
    outline: 2px solid alpha(@accent_color, 0.6);
    outline-offset: -2px;
}
)css";

void InstallFocusStyles() {
    auto* display = gdk_display_get_default();
    if (!display || g_object_get_data(G_OBJECT(display), "velt-focus-styles"))
        return;
    auto* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, FocusStyles, -1);
    gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_set_data_full(G_OBJECT(display), "velt-focus-styles", provider, g_object_unref);
}

} // namespace

DesktopPresenter::DesktopPresenter(std::string title) : _title(std::move(title)) {}

DesktopPresenter::~DesktopPresenter() {
    Close();
}

void DesktopPresenter::Activate(Windows::UI::Xaml::Window& window) {
    ++_activateCount;
    bool const opened = !_native;
    if (opened) {
        auto* native = _application ? gtk_application_window_new(_application) : gtk_window_new();
        _native = GRef<GtkWidget>::Sink(native);
        gtk_window_set_title(GTK_WINDOW(native), _title.c_str());
        gtk_window_set_default_size(GTK_WINDOW(native), DefaultWidth, DefaultHeight);
        g_signal_connect(native, "close-request", G_CALLBACK(OnCloseRequest), this);
        // Before the focused widget sees a Tab, so that the cycle is the window's own.
        _keys = gtk_event_controller_key_new();
        gtk_event_controller_set_propagation_phase(_keys, GTK_PHASE_CAPTURE);
        g_signal_connect(_keys, "key-pressed", G_CALLBACK(OnKeyPressed), this);
        gtk_widget_add_controller(native, _keys);
        g_signal_connect(native, "notify::focus-widget", G_CALLBACK(OnFocusMoved), this);
        // A click moves the focus where the user clicked, whatever a Tab before it started.
        _clicks = GTK_EVENT_CONTROLLER(gtk_gesture_click_new());
        gtk_event_controller_set_propagation_phase(_clicks, GTK_PHASE_CAPTURE);
        gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(_clicks), 0);
        g_signal_connect(_clicks, "pressed", G_CALLBACK(OnPressed), this);
        gtk_widget_add_controller(native, _clicks);
        InstallFocusStyles();
    }
    ShowContent(window);
    if (opened) {
        // A new window is realized and drawn only after the work already queued, such as the
        // page's loading pass that starts the web view's load: realizing a window can take a
        // long time (a GL context, on some machines), and the load need not wait for it.
        std::weak_ptr<bool> alive = _alive;
        GRef<GtkWidget> native = _native;
        auto present = [this, alive, native] {
            if (alive.lock() && _native.get() == native.get())
                gtk_window_present(GTK_WINDOW(native.get()));
        };
        auto dispatcher = Windows::Foundation::DispatcherQueue::GetForCurrentThread();
        if (dispatcher && dispatcher->TryEnqueue(present))
            return;
    }
    gtk_window_present(GTK_WINDOW(_native.get()));
}

void DesktopPresenter::ContentChanged(Windows::UI::Xaml::Window& window) {
    if (_native)
        ShowContent(window);
}

void DesktopPresenter::ShowContent(Windows::UI::Xaml::Window& window) {
    auto* native = GTK_WINDOW(_native.get());
    auto* peer = WidgetPeer::Of(window.Content().get());
    auto* widget = peer ? peer->Widget() : nullptr;
    if (gtk_window_get_child(native) == widget)
        return;
    gtk_window_set_child(native, nullptr);
    if (widget) {
        Widgets::Detach(widget);
        gtk_window_set_child(native, widget);
    }
}

void DesktopPresenter::Close() {
    if (!_native)
        return;
    auto native = std::move(_native);
    g_signal_handlers_disconnect_by_data(native.get(), this);
    g_signal_handlers_disconnect_by_data(std::exchange(_keys, nullptr), this);
    g_signal_handlers_disconnect_by_data(std::exchange(_clicks, nullptr), this);
    if (auto page = std::move(_askedPage))
        g_signal_handlers_disconnect_by_data(page.get(), this);
    _pageAgreed = false;
    gtk_window_set_child(GTK_WINDOW(native.get()), nullptr);
    gtk_window_destroy(GTK_WINDOW(native.get()));
}

gboolean DesktopPresenter::OnCloseRequest(GtkWindow* native, gpointer self) {
    auto& presenter = *static_cast<DesktopPresenter*>(self);
    if (presenter.NativeWindow() != native)
        return false;
    if (!std::exchange(presenter._pageAgreed, false)) {
        if (auto* page = Widgets::FirstWebView(GTK_WIDGET(native))) {
            if (presenter._askedPage.get() != GTK_WIDGET(page)) {
                if (auto previous = std::move(presenter._askedPage))
                    g_signal_handlers_disconnect_by_data(previous.get(), self);
                presenter._askedPage = GRef<GtkWidget>::Sink(GTK_WIDGET(page));
                g_signal_connect(page, "close", G_CALLBACK(OnPageAgreesToClose), self);
            }
            // The page answers through "close" when it agrees, at once when it has nothing to
            // ask, and never when the user chose to stay.
            presenter._askingPage = true;
            webkit_web_view_try_close(page);
            presenter._askingPage = false;
            if (!std::exchange(presenter._pageAgreed, false))
                return true;
        }
    }
    presenter.Forget(native);
    return false;
}

void DesktopPresenter::OnPageAgreesToClose(WebKitWebView*, gpointer self) {
    auto& presenter = *static_cast<DesktopPresenter*>(self);
    presenter._pageAgreed = true;
    if (!presenter._askingPage)
        gtk_window_close(presenter.NativeWindow());
}

void DesktopPresenter::Forget(GtkWindow* native) {
    // The user closes the window. Its content belongs to the element tree and outlives it; a
    // later activation opens a new window.
    gtk_window_set_child(native, nullptr);
    g_signal_handlers_disconnect_by_data(native, this);
    g_signal_handlers_disconnect_by_data(std::exchange(_keys, nullptr), this);
    g_signal_handlers_disconnect_by_data(std::exchange(_clicks, nullptr), this);
    if (auto page = std::move(_askedPage))
        g_signal_handlers_disconnect_by_data(page.get(), this);
    _pageAgreed = false;
    _native.reset();
}

gboolean DesktopPresenter::OnKeyPressed(GtkEventControllerKey* keys, guint key, guint,
                                        GdkModifierType state, gpointer self) {
    auto& presenter = *static_cast<DesktopPresenter*>(self);
    if ((key != GDK_KEY_Tab && key != GDK_KEY_ISO_Left_Tab && key != GDK_KEY_KP_Tab) ||
        (state & (GDK_CONTROL_MASK | GDK_ALT_MASK)))
        return false;
    auto* native = presenter.NativeWindow();
    if (!native)
        return false;
    bool const backward = key == GDK_KEY_ISO_Left_Tab || (state & GDK_SHIFT_MASK);
    auto* focus = gtk_window_get_focus(native);
    auto const time = gtk_event_controller_get_current_event_time(GTK_EVENT_CONTROLLER(keys));
    auto const entering = std::exchange(presenter._enteringPage, false);
    // A Tab that the page did not take comes back to the window after the page gave the focus
    // away, which has moved it already.
    if (presenter._tabTime && time == std::exchange(presenter._tabTime, 0)) {
        presenter._enteringPage = entering;
        return true;
    }
    if (focus && WEBKIT_IS_WEB_VIEW(focus)) {
        // The page moves among its own links first; it gives the focus away after its last one.
        presenter._tabInPage = backward ? TabInPage::Backward : TabInPage::Forward;
        presenter._tabPage = focus;
        presenter._tabTime = time;
        return false;
    }
    presenter._tabInPage = TabInPage::None;
    auto* page = EnclosingPage(focus);
    auto* next = presenter.MoveFocus(page ? GTK_WIDGET(page) : focus, backward);
    if (next && WEBKIT_IS_WEB_VIEW(next)) {
        // Into the page: the page takes this Tab itself, so the focus goes straight to its first
        // link (its last one for Shift+Tab), as a browser's does.
        presenter._tabInPage = backward ? TabInPage::Backward : TabInPage::Forward;
        presenter._tabPage = next;
        presenter._tabTime = time;
        presenter._enteringPage = true;
        gtk_event_controller_key_forward(keys, next);
    }
    return true;
}

void DesktopPresenter::OnPressed(GtkGestureClick*, int, double, double, gpointer self) {
    auto& presenter = *static_cast<DesktopPresenter*>(self);
    presenter._tabInPage = TabInPage::None;
    presenter._enteringPage = false;
}

void DesktopPresenter::OnFocusMoved(GObject*, GParamSpec*, gpointer self) {
    auto& presenter = *static_cast<DesktopPresenter*>(self);
    auto* native = presenter.NativeWindow();
    if (!native || presenter._movingFocus)
        return;
    auto* focus = gtk_window_get_focus(native);
    if (focus && focus == presenter._tabPage)
        return;
    // The page gave the focus away, after its last link or before its first: WebKit hands it to
    // whatever GTK finds next from the page, which may be a helper of its own that shows nothing,
    // or the stop before the right one.
    auto const tab = std::exchange(presenter._tabInPage, TabInPage::None);
    if (tab == TabInPage::None)
        return;
    if (presenter._enteringPage) {
        // A page without links is one stop of its own: it keeps the focus (and shows it) until
        // the next Tab.
        presenter._movingFocus = true;
        gtk_widget_grab_focus(presenter._tabPage);
        presenter._movingFocus = false;
        return;
    }
    presenter.MoveFocus(presenter._tabPage, tab == TabInPage::Backward);
}

// Focuses the stop after `from` (before it, going backward) and returns it. `from` is only looked
// for among the stops; from a widget that is none of them (or null), the cycle starts at its
// first stop, or its last one going backward.
GtkWidget* DesktopPresenter::MoveFocus(GtkWidget* from, bool backward) {
    auto* native = NativeWindow();
    std::vector<GtkWidget*> stops;
    if (auto* child = gtk_window_get_child(native))
        AddFocusStops(child, stops);
    if (stops.empty())
        return nullptr;
    auto const count = static_cast<std::ptrdiff_t>(stops.size());
    auto const at = std::find(stops.begin(), stops.end(), from) - stops.begin();
    std::ptrdiff_t next = 0;
    if (at == count)
        next = backward ? count - 1 : 0;
    else
        next = (at + (backward ? count - 1 : 1)) % count;
    auto* stop = stops[static_cast<std::size_t>(next)];
    _movingFocus = true;
    gtk_widget_grab_focus(stop);
    _movingFocus = false;
    gtk_window_set_focus_visible(native, true);
    return stop;
}

void DesktopPresenter::FollowFullscreen(WebKitWebView* view) {
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(OnEnterFullscreen), nullptr);
    g_signal_connect(view, "leave-fullscreen", G_CALLBACK(OnLeaveFullscreen), nullptr);
}

gboolean DesktopPresenter::OnEnterFullscreen(WebKitWebView* view, gpointer) {
    // Everything laid out beside the view, at every level up to the window, gives its room to
    // the page; what lies over the view (the loading and failure panels) takes no room and stays
    // as it is.
    auto* hidden = new HiddenWidgets;
    for (auto* child = GTK_WIDGET(view); auto* parent = gtk_widget_get_parent(child);
         child = parent) {
        if (GTK_IS_OVERLAY(parent))
            continue;
        for (auto* sibling = gtk_widget_get_first_child(parent); sibling;
             sibling = gtk_widget_get_next_sibling(sibling)) {
            if (sibling == child || !gtk_widget_get_visible(sibling))
                continue;
            hidden->push_back(GRef<GtkWidget>::Sink(sibling));
            gtk_widget_set_visible(sibling, false);
        }
    }
    g_object_set_data_full(G_OBJECT(view), HiddenKey, hidden,
                           [](gpointer data) { delete static_cast<HiddenWidgets*>(data); });
    // WebKit goes on to make the window fullscreen.
    return false;
}

gboolean DesktopPresenter::OnLeaveFullscreen(WebKitWebView* view, gpointer) {
    auto* hidden = static_cast<HiddenWidgets*>(g_object_steal_data(G_OBJECT(view), HiddenKey));
    if (!hidden)
        return false;
    for (auto const& widget : *hidden) {
        // An element's widget shows again as its element says, in case that changed meanwhile.
        auto* peer = WidgetPeer::OfWidget(widget.get());
        gtk_widget_set_visible(widget.get(), !peer || peer->Element().Visibility() ==
                                                          Windows::UI::Xaml::Visibility::Visible);
    }
    delete hidden;
    return false;
}

} // namespace Velt::Platform::Desktop
