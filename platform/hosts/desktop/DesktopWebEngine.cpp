#include "DesktopWebEngine.h"

#include "DesktopPresenter.h"
#include "PopupWindow.h"
#include "WebSession.h"
#include "Widgets.h"
#include "Windows.UI.Xaml.Controls.h"

#include <array>

namespace Velt::Platform::Desktop {

using Windows::Web::WebErrorStatus;

namespace {

// The engine of a view, for the downloads that the network session reports.
constexpr char EngineKey[] = "velt-desktop-engine";
// Set on a network session once it refuses downloads.
constexpr char RefusesDownloadsKey[] = "velt-desktop-refuses-downloads";

// WebKit calls from C: an error of a handler ends here, on the unhandled-error path.
template <class F> void Deliver(F&& call) noexcept {
    try {
        call();
    } catch (...) {
        Windows::Foundation::DispatcherQueue::ReportUnhandledErrorOnCurrentThread(
            std::current_exception());
    }
}

bool HasScheme(char const* address, std::initializer_list<std::string_view> schemes) noexcept {
    auto const* scheme = address ? g_uri_peek_scheme(address) : nullptr;
    if (!scheme)
        return false;
    for (auto const candidate : schemes)
        if (candidate == scheme)
            return true;
    return false;
}

// What the default browser can fetch again by itself; a blob: or data: download only lives in
// the page.
bool BrowserCanFetch(char const* address) noexcept {
    return HasScheme(address, {"http", "https"});
}

// A response that WebKit would save as a file rather than show.
bool IsDownload(WebKitResponsePolicyDecision* decision) {
    auto* response = webkit_response_policy_decision_get_response(decision);
    if (auto* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr) {
        char* disposition = nullptr;
        if (soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) {
            bool const attachment = g_ascii_strcasecmp(disposition, "attachment") == 0;
            g_free(disposition);
            if (attachment)
                return true;
        }
    }
    return !webkit_response_policy_decision_is_mime_type_supported(decision);
}

char const* RequestAddress(WebKitNavigationAction* action) noexcept {
    auto* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    return request ? webkit_uri_request_get_uri(request) : nullptr;
}

} // namespace

DesktopWebEngine::DesktopWebEngine(IWebEngineEvents& events, ILauncher& launcher)
    : _events(events), _launcher(launcher), _view(GRef<GtkWidget>::Sink(webkit_web_view_new())) {
    auto* view = _view.get();
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
    // A move within the page shown changes the history with no load: these are all WebKit says.
    g_signal_connect_swapped(view, "notify::uri", G_CALLBACK(OnHistoryMaybeMoved), this);
    g_signal_connect_swapped(view, "notify::is-loading", G_CALLBACK(OnHistoryMaybeMoved), this);
    g_signal_connect_swapped(webkit_web_view_get_back_forward_list(View()), "changed",
                             G_CALLBACK(OnHistoryMaybeMoved), this);

    g_object_set_data(G_OBJECT(view), EngineKey, this);
    // Downloads are reported by the session that all views share, once for each download.
    auto* session = webkit_web_view_get_network_session(View());
    if (session && !g_object_get_data(G_OBJECT(session), RefusesDownloadsKey)) {
        g_object_set_data(G_OBJECT(session), RefusesDownloadsKey, GINT_TO_POINTER(1));
        g_signal_connect(session, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
    }
    WebSession::KeepCookies();
    PopupWindow::ServeWindowOpen(View());
    DesktopPresenter::FollowFullscreen(View());
}

DesktopWebEngine::~DesktopWebEngine() {
    StopResponseTimer();
    // Whatever WebKit still sends about this view must not reach a WebView that is gone.
    g_signal_handlers_disconnect_by_data(_view.get(), this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(View()), this);
    g_object_set_data(G_OBJECT(_view.get()), EngineKey, nullptr);
    Widgets::Detach(_view.get());
}

void DesktopWebEngine::Navigate(std::shared_ptr<Uri> const& uri) {
    if (!uri)
        return;
    _failedAddress.clear();
    _reloadAfterCrash = false;
    _pendingAddress = uri->AbsoluteUri();
    LoadAddress(_pendingAddress);
}

void DesktopWebEngine::LoadAddress(std::string const& address) {
    if (_awaitingDecision) {
        _heldAddress = address;
        return;
    }
    _awaitingDecision = true;
    webkit_web_view_load_uri(View(), address.c_str());
}

bool DesktopWebEngine::LoadHeldAddress() {
    _awaitingDecision = false;
    if (_heldAddress.empty())
        return false;
    LoadAddress(std::exchange(_heldAddress, {}));
    return true;
}

std::shared_ptr<Uri> DesktopWebEngine::Source() const {
    auto const* shown = webkit_web_view_get_uri(View());
    // With nothing shown (a failed first load, or the web process gone), the address that a
    // refresh brings back.
    if ((!shown || !*shown) && !_failedAddress.empty())
        return ToUri(_failedAddress.c_str());
    return ToUri(shown);
}

bool DesktopWebEngine::CanGoBack() const {
    return webkit_web_view_can_go_back(View());
}

bool DesktopWebEngine::CanGoForward() const {
    return webkit_web_view_can_go_forward(View());
}

void DesktopWebEngine::GoBack() {
    _heldAddress.clear();
    _failedAddress.clear();
    _reloadAfterCrash = false;
    webkit_web_view_go_back(View());
}

void DesktopWebEngine::GoForward() {
    _heldAddress.clear();
    _failedAddress.clear();
    _reloadAfterCrash = false;
    webkit_web_view_go_forward(View());
}

void DesktopWebEngine::Refresh() {
    // After a failed load WebKit's reload goes back to the last page that did load (or, after a
    // failed first load, does nothing at all), so a retry loads the failed address itself. A
    // dead web process is the exception: WebKit's reload starts a new one on the page it showed.
    if (!_failedAddress.empty()) {
        auto const address = std::exchange(_failedAddress, {});
        if (std::exchange(_reloadAfterCrash, false)) {
            webkit_web_view_reload(View());
            return;
        }
        _pendingAddress = address;
        LoadAddress(address);
        return;
    }
    // WebKit's reload would drop a load still waiting for the page before it (or do nothing,
    // when there is none): a refresh restarts that load.
    if ((_inLoad || webkit_web_view_is_loading(View())) && !_pendingAddress.empty()) {
        auto const address = _pendingAddress;
        LoadAddress(address);
        return;
    }
    webkit_web_view_reload(View());
}

bool DesktopWebEngine::ShowsScheme(char const* address) noexcept {
    return HasScheme(address, {"http", "https", "file", "data", "about", "blob", "javascript"});
}

std::shared_ptr<Uri> DesktopWebEngine::ToUri(char const* address) {
    if (!address || !*address)
        return nullptr;
    return Windows::Foundation::make<Uri>(address);
}

void DesktopWebEngine::Report(bool success, std::string const& address, std::int32_t status) {
    _reportedPlace = Place();
    Deliver([&] {
        WebNavigationResult result;
        result.uri = ToUri(address.c_str());
        result.isSuccess = success;
        result.webErrorStatus = status;
        if (success)
            _events.OnEngineNavigationCompleted(result);
        else
            _events.OnEngineNavigationFailed(result);
    });
}

DesktopWebEngine::HistoryPlace DesktopWebEngine::Place() const {
    HistoryPlace place;
    auto* list = webkit_web_view_get_back_forward_list(View());
    if (auto* item = webkit_back_forward_list_get_current_item(list))
        place.item = GRef<WebKitBackForwardListItem>::Adopt(
            static_cast<WebKitBackForwardListItem*>(g_object_ref(item)));
    place.canGoBack = webkit_web_view_can_go_back(View());
    place.canGoForward = webkit_web_view_can_go_forward(View());
    return place;
}

void DesktopWebEngine::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto& engine = *static_cast<DesktopWebEngine*>(self);
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        // This load is replaced by the one held back (WebKit cancels it): nothing to note.
        if (engine.LoadHeldAddress())
            return;
        engine._inLoad = true;
        engine._reported = false;
        // A load the page starts itself is known only from the navigation WebKit asked about.
        if (!engine._decidedAddress.empty())
            engine._pendingAddress = engine._decidedAddress;
        engine.StartResponseTimer();
        return;
    case WEBKIT_LOAD_REDIRECTED:
        if (!engine._decidedAddress.empty())
            engine._pendingAddress = engine._decidedAddress;
        engine.StartResponseTimer();
        return;
    case WEBKIT_LOAD_COMMITTED:
        engine.StopResponseTimer();
        return;
    case WEBKIT_LOAD_FINISHED:
        break;
    }
    engine._inLoad = false;
    engine.StopResponseTimer();
    engine._pendingAddress.clear();
    if (std::exchange(engine._reported, false))
        return;
    engine._failedAddress.clear();
    engine._reloadAfterCrash = false;
    auto const* shown = webkit_web_view_get_uri(view);
    engine.Report(true, shown ? shown : "", 0);
}

gboolean DesktopWebEngine::OnLoadFailed(WebKitWebView* view, WebKitLoadEvent, char* failingUri,
                                        GError* error, gpointer self) {
    auto& engine = *static_cast<DesktopWebEngine*>(self);
    engine._reported = true;
    // A load that fails before WebKit asked about it is replaced by the one held back.
    if (engine.LoadHeldAddress())
        return true;
    // A load is cancelled when another navigation replaces it; that one reports for both.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
        return true;
    engine.StopResponseTimer();
    // The view turned the load away itself (a download, or an address it does not show, went
    // elsewhere): the site was reached, and the page stays as it was.
    if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI)) {
        auto const* shown = webkit_web_view_get_uri(view);
        engine.Report(true, shown ? shown : "", 0);
        return true;
    }
    if (failingUri && *failingUri) {
        engine._failedAddress = failingUri;
        engine._reloadAfterCrash = false;
    }
    engine.Report(false, failingUri ? failingUri : "", StatusFor(error));
    // Handled: WebKit shows no error page of its own.
    return true;
}

gboolean DesktopWebEngine::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer self) {
    auto& engine = *static_cast<DesktopWebEngine*>(self);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return engine.DecideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        return engine.DecideNewWindow(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return engine.DecideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    }
    return false;
}

bool DesktopWebEngine::DecideNavigation(WebKitNavigationPolicyDecision* decision) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    auto const* address = RequestAddress(action);
    if (!address)
        return false;
    // The load WebKit asks about is replaced by the one held back: it goes nowhere, and reports
    // nothing.
    if (!_heldAddress.empty()) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        LoadHeldAddress();
        return true;
    }
    _awaitingDecision = false;
    bool byUser = webkit_navigation_action_is_user_gesture(action);
    // A server's redirect carries on what the user started.
    if (webkit_navigation_action_is_redirect(action))
        byUser = byUser || _decidedByUser;
    if (!_openedForUser.empty() && _openedForUser == address) {
        byUser = true;
        _openedForUser.clear();
    }
    if (!ShowsScheme(address)) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        if (byUser)
            HandOver(address);
        return true;
    }
    _decidedAddress = address;
    _decidedByUser = byUser;
    return false; // WebKit goes on as it would
}

bool DesktopWebEngine::DecideNewWindow(WebKitNavigationPolicyDecision* decision) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    auto const* address = RequestAddress(action);
    // Windows that scripts open, and links followed without the user, are for WebKit's "create"
    // signal to allow or to refuse.
    if (!address ||
        webkit_navigation_action_get_navigation_type(action) !=
            WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
        !webkit_navigation_action_is_user_gesture(action))
        return false;
    // The program has one window: a link the user clicked opens in it, and Back returns.
    std::string const target = address;
    auto* request = webkit_navigation_action_get_request(action);
    g_object_ref(request);
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    if (ShowsScheme(target.c_str())) {
        _heldAddress.clear();
        _failedAddress.clear();
        _reloadAfterCrash = false;
        _openedForUser = target;
        webkit_web_view_load_request(View(), request);
    } else {
        HandOver(target);
    }
    g_object_unref(request);
    return true;
}

bool DesktopWebEngine::DecideResponse(WebKitResponsePolicyDecision* decision) {
    if (webkit_response_policy_decision_is_main_frame_main_resource(decision))
        StopResponseTimer();
    if (!IsDownload(decision))
        return false;
    // Nothing is saved without the user's say: the browser asks, and saves as it always does.
    auto* request = webkit_response_policy_decision_get_request(decision);
    std::string const address = request ? webkit_uri_request_get_uri(request) : "";
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    if (ClickedByUser(address) && BrowserCanFetch(address.c_str()))
        HandOver(address);
    return true;
}

void DesktopWebEngine::OnDownloadStarted(WebKitNetworkSession*, WebKitDownload* download,
                                         gpointer) {
    if (auto* view = webkit_download_get_web_view(download))
        if (auto* engine =
                static_cast<DesktopWebEngine*>(g_object_get_data(G_OBJECT(view), EngineKey)))
            engine->RefuseDownload(download);
    // No view of this program saves a file: should the download get as far as choosing one, it
    // is cancelled there too.
    g_signal_connect(download, "decide-destination",
                     G_CALLBACK(+[](WebKitDownload* refused, char*, gpointer) -> gboolean {
                         webkit_download_cancel(refused);
                         return true;
                     }),
                     nullptr);
    webkit_download_cancel(download);
}

void DesktopWebEngine::RefuseDownload(WebKitDownload* download) {
    auto* request = webkit_download_get_request(download);
    auto const* address = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (address && ClickedByUser(address) && BrowserCanFetch(address))
        HandOver(address);
}

bool DesktopWebEngine::ClickedByUser(std::string_view address) const noexcept {
    return _decidedByUser && _decidedAddress == address;
}

void DesktopWebEngine::HandOver(std::string const& address) {
    // The launcher takes the address as one argument of the handler's command line.
    Deliver([&] { (void)_launcher.LaunchUriAsync(ToUri(address.c_str())); });
}

void DesktopWebEngine::OnWebProcessTerminated(WebKitWebView* view,
                                              WebKitWebProcessTerminationReason, gpointer self) {
    auto& engine = *static_cast<DesktopWebEngine*>(self);
    // No load event follows: the navigation under way, or else the page shown, has failed.
    engine.StopResponseTimer();
    engine._inLoad = false;
    engine._reported = false;
    engine._awaitingDecision = false;
    engine._heldAddress.clear();
    auto const pending = std::exchange(engine._pendingAddress, {});
    auto const* shown = webkit_web_view_get_uri(view);
    if (!pending.empty()) {
        engine._failedAddress = pending;
        engine._reloadAfterCrash = false;
    } else if (shown && *shown) {
        engine._failedAddress = shown;
        engine._reloadAfterCrash = true;
    }
    engine.Report(false, engine._failedAddress, static_cast<std::int32_t>(WebErrorStatus::Unknown));
}

void DesktopWebEngine::OnHistoryMaybeMoved(gpointer self) {
    auto& engine = *static_cast<DesktopWebEngine*>(self);
    // A load reports when it finishes; this is for moves that load nothing.
    if (engine._inLoad || webkit_web_view_is_loading(engine.View()))
        return;
    auto const place = engine.Place();
    if (place == engine._reportedPlace)
        return;
    engine._failedAddress.clear();
    engine._reloadAfterCrash = false;
    // The history already holds the new place when the view's address has not followed yet.
    auto const* address = place.item ? webkit_back_forward_list_item_get_uri(place.item.get())
                                     : webkit_web_view_get_uri(engine.View());
    engine.Report(true, address ? address : "", 0);
}

void DesktopWebEngine::StartResponseTimer() {
    StopResponseTimer();
    auto const milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(ResponseTimeout).count();
    _responseTimer = g_timeout_add(static_cast<guint>(milliseconds), OnResponseTimeout, this);
}

void DesktopWebEngine::StopResponseTimer() noexcept {
    if (auto const timer = std::exchange(_responseTimer, 0))
        g_source_remove(timer);
}

gboolean DesktopWebEngine::OnResponseTimeout(gpointer self) {
    auto& engine = *static_cast<DesktopWebEngine*>(self);
    engine._responseTimer = 0;
    if (!engine._inLoad)
        return G_SOURCE_REMOVE;
    auto const address = engine._pendingAddress;
    // What WebKit reports of the stop (a cancellation, then FINISHED) is not a second report.
    engine._reported = true;
    webkit_web_view_stop_loading(engine.View());
    engine._reported = true;
    if (!address.empty()) {
        engine._failedAddress = address;
        engine._reloadAfterCrash = false;
    }
    engine.Report(false, address, static_cast<std::int32_t>(WebErrorStatus::Timeout));
    return G_SOURCE_REMOVE;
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
