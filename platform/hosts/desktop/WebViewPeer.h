#pragma once

// A WebView as the WebKitWebView of its engine, filling its room.

#include "WidgetPeer.h"
#include "Windows.UI.Xaml.Controls.h"

namespace Velt::Platform::Desktop {

class WebViewPeer final : public WidgetPeer {
public:
    explicit WebViewPeer(Windows::UI::Xaml::Controls::WebView& webView);

    bool Fills() const override { return true; }

private:
    static GtkWidget* EngineWidget(Windows::UI::Xaml::Controls::WebView& webView);
};

} // namespace Velt::Platform::Desktop
