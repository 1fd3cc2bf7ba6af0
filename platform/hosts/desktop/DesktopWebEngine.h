#pragma once

// The engine behind a WebView on the desktop: a WebKitWebView. Each navigation it makes is
// reported once to the WebView, as completed or as failed, and WebKit's own error page is never
// shown: the app has a failure panel of its own.
//
// What the view does with each kind of navigation:
// - an address of a scheme it shows (http, https, file, data, about, blob, javascript): WebKit
//   loads it in the view as ever;
// - a move within the page shown (an anchor, the page's own history): completes without a load;
// - a link to any other scheme (mailto:, tel:, ...): the user's click hands it to the system's
//   handler through the launcher; one that a script starts without a user gesture is dropped; the
//   page stays as it was;
// - a download (an attachment, a `download` link, a type the view cannot show): no file is
//   written; the address of one the user clicked goes to the default browser, which asks and
//   saves as it always does, and one a script starts without a user gesture is dropped; the page
//   stays as it was, and a load that WebKit had started for it is reported as completed;
// - a link the user clicked that targets a new window: opens in this view, as a navigation that
//   Back returns from; any other new window is left to WebKit's "create" signal;
// - a navigation that replaces one WebKit has not yet asked about: the one replaced goes
//   nowhere and reports nothing, and only the newest is loaded;
// - a navigation that has had no response for ResponseTimeout fails with the timeout status;
// - the web process dying fails the navigation; a refresh then loads the page again.

#include "GRef.h"
#include "Velt.Platform.Host.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <chrono>
#include <string>
#include <string_view>

namespace Velt::Platform::Desktop {

class DesktopWebEngine final : public IWebEngine {
public:
    // How long a navigation may wait for the first response before it fails with the timeout
    // status.
    static constexpr std::chrono::seconds ResponseTimeout{30};

    // `launcher` takes the addresses that the view does not show itself.
    DesktopWebEngine(IWebEngineEvents& events, ILauncher& launcher);
    ~DesktopWebEngine() override;
    DesktopWebEngine(DesktopWebEngine const&) = delete;
    DesktopWebEngine& operator=(DesktopWebEngine const&) = delete;

    void Navigate(std::shared_ptr<Uri> const& uri) override;
    // An address that WebKit reports but that is no address is an argument error, never a
    // silent null.
    std::shared_ptr<Uri> Source() const override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;
    void GoBack() override;
    void GoForward() override;
    // Reloads the page; restarts a load that is still waiting; after a failure, loads the address
    // that failed (or, after the web process died, the page it showed).
    void Refresh() override;

    GtkWidget* Widget() const noexcept { return _view.get(); }
    WebKitWebView* View() const noexcept { return WEBKIT_WEB_VIEW(_view.get()); }

    // The WebErrorStatus value for an error of a failed load.
    static std::int32_t StatusFor(GError const* error) noexcept;
    // Whether the view shows pages of the address's scheme itself.
    static bool ShowsScheme(char const* address) noexcept;

private:
    struct HistoryPlace {
        GRef<WebKitBackForwardListItem> item;
        bool canGoBack = false;
        bool canGoForward = false;
        bool operator==(HistoryPlace const& other) const noexcept {
            return item.get() == other.item.get() && canGoBack == other.canGoBack &&
                   canGoForward == other.canGoForward;
        }
    };

    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, char* failingUri,
                                 GError* error, gpointer self);
    static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
    static void OnWebProcessTerminated(WebKitWebView* view,
                                       WebKitWebProcessTerminationReason reason, gpointer self);
    static void OnHistoryMaybeMoved(gpointer self);
    static void OnDownloadStarted(WebKitNetworkSession* session, WebKitDownload* download,
                                  gpointer);
    static gboolean OnResponseTimeout(gpointer self);
    static std::shared_ptr<Uri> ToUri(char const* address);

    bool DecideNavigation(WebKitNavigationPolicyDecision* decision);
    bool DecideNewWindow(WebKitNavigationPolicyDecision* decision);
    bool DecideResponse(WebKitResponsePolicyDecision* decision);
    void RefuseDownload(WebKitDownload* download);
    void HandOver(std::string const& address);
    bool ClickedByUser(std::string_view address) const noexcept;
    HistoryPlace Place() const;
    // Hands WebKit an address to load, or holds it while WebKit has yet to ask about the load
    // before.
    void LoadAddress(std::string const& address);
    // WebKit has taken up the load it was handed: the address held meanwhile goes now. Whether
    // there was one.
    bool LoadHeldAddress();
    // Reports a completion or a failure, and remembers where in the history it left the view.
    void Report(bool success, std::string const& address, std::int32_t status);
    void StartResponseTimer();
    void StopResponseTimer() noexcept;

    IWebEngineEvents& _events;
    ILauncher& _launcher;
    GRef<GtkWidget> _view;
    // Between a load's STARTED and its FINISHED.
    bool _inLoad = false;
    // The load under way has already been reported (it failed, was handed over or was
    // superseded), so the FINISHED that WebKit sends after it is not a completion.
    bool _reported = false;
    // The address of the navigation under way: what a refresh restarts while it waits.
    std::string _pendingAddress;
    // The latest navigation WebKit asked about, and whether the user's gesture started it: a
    // download that comes of it may go to the browser.
    std::string _decidedAddress;
    bool _decidedByUser = false;
    // A new-window link the user clicked, now loading in this view.
    std::string _openedForUser;
    // The address whose load failed last, until a later load succeeds or another navigation
    // starts: what a refresh must load again.
    std::string _failedAddress;
    // The web process died while it showed _failedAddress: a refresh reloads the page from the
    // history, which keeps Back and Forward as they were.
    bool _reloadAfterCrash = false;
    // Where in the history the last report left the view, so that a move within one page (which
    // WebKit reports with no load) is reported once.
    HistoryPlace _reportedPlace;
    guint _responseTimer = 0;
    // WebKit has been handed a load and has not asked about it yet. A load that replaces it then
    // starts but is never sent, so the newest address waits in _heldAddress and takes that
    // load's place when WebKit asks.
    bool _awaitingDecision = false;
    std::string _heldAddress;
};

} // namespace Velt::Platform::Desktop
