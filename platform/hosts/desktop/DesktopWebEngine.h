#pragma once

// The engine behind a WebView on the desktop: a WebKitWebView. Each navigation it makes is
// reported once to the WebView, as completed or as failed, and WebKit's own error page is never
// shown: the app has a failure panel of its own.

#include "GRef.h"
#include "Velt.Platform.Host.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

namespace Velt::Platform::Desktop {

class DesktopWebEngine final : public IWebEngine {
public:
    explicit DesktopWebEngine(IWebEngineEvents& events);
    ~DesktopWebEngine() override;
    DesktopWebEngine(DesktopWebEngine const&) = delete;
    DesktopWebEngine& operator=(DesktopWebEngine const&) = delete;

    void Navigate(std::shared_ptr<Uri> const& uri) override;
    std::shared_ptr<Uri> Source() const override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;

    GtkWidget* Widget() const noexcept { return _view.get(); }
    WebKitWebView* View() const noexcept { return WEBKIT_WEB_VIEW(_view.get()); }

    // The WebErrorStatus value for an error of a failed load.
    static std::int32_t StatusFor(GError const* error) noexcept;

private:
    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, char* failingUri,
                                 GError* error, gpointer self);
    static std::shared_ptr<Uri> ToUri(char const* address) noexcept;

    IWebEngineEvents& _events;
    GRef<GtkWidget> _view;
    // The load under way has already been reported (it failed or was superseded), so the
    // FINISHED that WebKit sends after it is not a completion.
    bool _reported = false;
    // The address whose load failed last, until a later load succeeds or another navigation
    // starts: what a refresh must load again.
    std::string _failedAddress;
};

} // namespace Velt::Platform::Desktop
