#pragma once

// Small operations on GTK widgets that every peer needs.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace Velt::Platform::Desktop {

struct Widgets {
    // Takes the widget out of whatever container holds it (a box, a grid, an overlay, a button or
    // a window), so that it can be put somewhere else. A widget without a parent is left alone.
    static void Detach(GtkWidget* widget);
    // The first web view in the widget's tree (the widget itself included), depth first; null
    // when there is none. In a window of ours that is its page.
    static WebKitWebView* FirstWebView(GtkWidget* widget);
};

} // namespace Velt::Platform::Desktop
