#include "DesktopWebEngine.h"

#include "DesktopPresenter.h"
#include "PopupWindow.h"
#include "WebSession.h"
#include "Widgets.h"
#include "Windows.UI.Xaml.Controls.h"

namespace Velt::Platform::Desktop {

using Windows::Web::WebErrorStatus;

namespace {

// WebKit calls from C: an error of a handler ends here, on the unhandled-error path.
template <class F> void Deliver(F&& call) noexcept {
    try {
        call();
    } catch (...) {
        Windows::Foundation::DispatcherQueue::ReportUnhandledErrorOnCurrentThread(
            std::current_exception());
    }
}

} // namespace

DesktopWebEngine::DesktopWebEngine(IWebEngineEvents& events)
    : _events(events), _view(GRef<GtkWidget>::Sink(webkit_web_view_new())) {
    g_signal_connect(_view.get(), "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(_view.get(), "load-failed", G_CALLBACK(OnLoadFailed), this);
    WebSession::KeepCookies();
    PopupWindow::ServeWindowOpen(View());
    DesktopPresenter::FollowFullscreen(View());
}

DesktopWebEngine::~DesktopWebEngine() {
    // Whatever WebKit still sends about this view must not reach a WebView that is gone.
    g_signal_handlers_disconnect_by_data(_view.get(), this);
    Widgets::Detach(_view.get());
}

void DesktopWebEngine::Navigate(std::shared_ptr<Uri> const& uri) {
    if (!uri)
        return;
    _failedAddress.clear();
    webkit_web_view_load_uri(View(), uri->AbsoluteUri().c_str());
}

std::shared_ptr<Uri> DesktopWebEngine::Source() const {
    return ToUri(webkit_web_view_get_uri(View()));
}

bool DesktopWebEngine::CanGoBack() const {
    return webkit_web_view_can_go_back(View());
}

bool DesktopWebEngine::CanGoForward() const {
    return webkit_web_view_can_go_forward(View());
}

void DesktopWebEngine::GoBack() {
    _failedAddress.clear();
    webkit_web_view_go_back(View());
}

void DesktopWebEngine::GoForward() {
    _failedAddress.clear();
    webkit_web_view_go_forward(View());
}

void DesktopWebEngine::Refresh() {
    // After a failed load WebKit's reload goes back to the last page that did load (or, after a
    // failed first load, does nothing at all), so a retry loads the failed address itself.
    if (!_failedAddress.empty()) {
        auto const address = _failedAddress;
        _failedAddress.clear();
        webkit_web_view_load_uri(View(), address.c_str());
        return;
    }
    webkit_web_view_reload(View());
}

std::shared_ptr<Uri> DesktopWebEngine::ToUri(char const* address) noexcept {
    if (!address || !*address)
        return nullptr;
    try {
        return Windows::Foundation::make<Uri>(address);
    } catch (...) {
        return nullptr;
    }
}

void DesktopWebEngine::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto& engine = *static_cast<DesktopWebEngine*>(self);
    if (event == WEBKIT_LOAD_STARTED) {
        engine._reported = false;
        return;
    }
    if (event != WEBKIT_LOAD_FINISHED)
        return;
    if (std::exchange(engine._reported, false))
        return;
    engine._failedAddress.clear();
    WebNavigationResult result;
    result.uri = ToUri(webkit_web_view_get_uri(view));
    Deliver([&] { engine._events.OnEngineNavigationCompleted(result); });
}

gboolean DesktopWebEngine::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, char* failingUri,
                                        GError* error, gpointer self) {
    auto& engine = *static_cast<DesktopWebEngine*>(self);
    engine._reported = true;
    // A load is cancelled when another navigation replaces it; that one reports for both.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
        return true;
    if (failingUri && *failingUri)
        engine._failedAddress = failingUri;
    WebNavigationResult result;
    result.uri = ToUri(failingUri);
    result.isSuccess = false;
    result.webErrorStatus = StatusFor(error);
    Deliver([&] { engine._events.OnEngineNavigationFailed(result); });
    // Handled: WebKit shows no error page of its own.
    return true;
}

std::int32_t DesktopWebEngine::StatusFor(GError const* error) noexcept {
    auto status = WebErrorStatus::Unknown;
    if (!error) {
        status = WebErrorStatus::Unknown;
    } else if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_CONNECTION_REFUSED:
        case G_IO_ERROR_CONNECTION_CLOSED:
        case G_IO_ERROR_NETWORK_UNREACHABLE:
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_PROXY_FAILED:
        case G_IO_ERROR_PROXY_AUTH_FAILED:
        case G_IO_ERROR_PROXY_NOT_ALLOWED:
            status = WebErrorStatus::CannotConnect;
            break;
        case G_IO_ERROR_HOST_NOT_FOUND:
            status = WebErrorStatus::HostNameNotResolved;
            break;
        case G_IO_ERROR_TIMED_OUT:
            status = WebErrorStatus::Timeout;
            break;
        case G_IO_ERROR_CANCELLED:
            status = WebErrorStatus::OperationCanceled;
            break;
        default:
            break;
        }
    } else if (error->domain == G_RESOLVER_ERROR) {
        status = WebErrorStatus::HostNameNotResolved;
    } else if (error->domain == WEBKIT_NETWORK_ERROR) {
        if (error->code == WEBKIT_NETWORK_ERROR_TRANSPORT)
            status = WebErrorStatus::CannotConnect;
        else if (error->code == WEBKIT_NETWORK_ERROR_CANCELLED)
            status = WebErrorStatus::OperationCanceled;
    }
    return static_cast<std::int32_t>(status);
}

} // namespace Velt::Platform::Desktop
