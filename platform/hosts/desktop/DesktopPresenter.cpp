#include "DesktopPresenter.h"

#include "WidgetPeer.h"
#include "Widgets.h"
#include "Windows.Foundation.h"
#include "Windows.UI.Xaml.h"

namespace Velt::Platform::Desktop {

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
    gtk_window_set_child(GTK_WINDOW(native.get()), nullptr);
    gtk_window_destroy(GTK_WINDOW(native.get()));
}

gboolean DesktopPresenter::OnCloseRequest(GtkWindow* native, gpointer self) {
    auto& presenter = *static_cast<DesktopPresenter*>(self);
    if (presenter.NativeWindow() == native) {
        // The user closes the window. Its content belongs to the element tree and outlives it;
        // a later activation opens a new window.
        gtk_window_set_child(native, nullptr);
        g_signal_handlers_disconnect_by_data(native, self);
        presenter._native.reset();
    }
    return false;
}

} // namespace Velt::Platform::Desktop
