/*
 * Wraps the widget a web view's engine already has, and lets it expand both ways.
 */
#include "WebViewPeer.h"

#include "DesktopWebEngine.h"

namespace Velt::Platform::Desktop {

WebViewPeer::WebViewPeer(Windows::UI::Xaml::Controls::WebView& webView)
    : WidgetPeer(webView, EngineWidget(webView)) {
    gtk_widget_set_hexpand(Widget(), true);
    gtk_widget_set_vexpand(Widget(), true);
}

// Static because it runs in the constructor's initialiser list, before the base class that takes
// its result is built.
GtkWidget* WebViewPeer::EngineWidget(Windows::UI::Xaml::Controls::WebView& webView) {
    if (auto* engine =
            dynamic_cast<DesktopWebEngine*>(&Velt::Platform::ElementAccess::Engine(webView)))
        return engine->Widget();
    // An engine of another host has nothing to show here.
    return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
}

} // namespace Velt::Platform::Desktop
