/*
 * Takes widgets out of their parents and searches widget trees for a web view.
 */
#include "Widgets.h"

namespace Velt::Platform::Desktop {

// The parent's reference goes with the removal, so a caller that wants to reuse the widget must
// hold its own.
void Widgets::Detach(GtkWidget* widget) {
    if (!widget)
        return;
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (!parent)
        return;
    // These containers keep their own record of their children, so removal goes through their own
    // calls; a bare unparent could leave a button pointing at a child it no longer has.
    if (GTK_IS_BOX(parent)) {
        gtk_box_remove(GTK_BOX(parent), widget);
    } else if (GTK_IS_GRID(parent)) {
        gtk_grid_remove(GTK_GRID(parent), widget);
    } else if (GTK_IS_OVERLAY(parent)) {
        // An overlay's main child and the widgets stacked over it are removed by different calls.
        if (gtk_overlay_get_child(GTK_OVERLAY(parent)) == widget)
            gtk_overlay_set_child(GTK_OVERLAY(parent), nullptr);
        else
            gtk_overlay_remove_overlay(GTK_OVERLAY(parent), widget);
    } else if (GTK_IS_BUTTON(parent)) {
        gtk_button_set_child(GTK_BUTTON(parent), nullptr);
    } else if (GTK_IS_WINDOW(parent)) {
        gtk_window_set_child(GTK_WINDOW(parent), nullptr);
    } else {
        gtk_widget_unparent(widget);
    }
}

WebKitWebView* Widgets::FirstWebView(GtkWidget* widget) {
    if (WEBKIT_IS_WEB_VIEW(widget))
        return WEBKIT_WEB_VIEW(widget);
    for (auto* child = gtk_widget_get_first_child(widget); child;
         child = gtk_widget_get_next_sibling(child)) {
        if (auto* view = FirstWebView(child))
            return view;
    }
    return nullptr;
}

} // namespace Velt::Platform::Desktop
