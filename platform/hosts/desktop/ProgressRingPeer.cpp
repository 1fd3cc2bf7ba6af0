#include "ProgressRingPeer.h"

#include <utility>

namespace Velt::Platform::Desktop {

namespace {

constexpr int RingSize = 32;
// What the theme's style draws a spinner with, at the spinner's size.
constexpr char RingIcon[] = "process-working-symbolic";

// A symbolic SVG icon is slow to draw the first time: the SVG loader and its library are loaded
// and set up, and the icon is drawn for its colours. Left to the spinner, that happens in the
// window's first frame, and the window stays black after it maps until that frame is done. So the
// icon is looked up here as the spinner's style will look it up (the theme's cache then hands the
// spinner the same icon) and drawn once, while the window is not shown yet and the web view's
// processes start.
void PreloadRingIcon(GtkWidget* ring) {
    static bool started = false;
    if (std::exchange(started, true))
        return;
    auto* theme = gtk_icon_theme_get_for_display(gtk_widget_get_display(ring));
    auto* icon = gtk_icon_theme_lookup_icon(theme, RingIcon, nullptr, RingSize,
                                            gtk_widget_get_scale_factor(ring), GTK_TEXT_DIR_NONE,
                                            static_cast<GtkIconLookupFlags>(0));
    if (!icon)
        return;
    auto* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(GDK_PAINTABLE(icon), snapshot, RingSize, RingSize);
    if (auto* node = gtk_snapshot_free_to_node(snapshot))
        gsk_render_node_unref(node);
    g_object_unref(icon);
}

} // namespace

ProgressRingPeer::ProgressRingPeer(Windows::UI::Xaml::Controls::ProgressRing& ring)
    : WidgetPeer(ring, gtk_spinner_new()), _ring(ring) {
    gtk_widget_set_size_request(Widget(), RingSize, RingSize);
    gtk_widget_set_halign(Widget(), GTK_ALIGN_CENTER);
    PreloadRingIcon(Widget());
    ApplyIsActive();
}

void ProgressRingPeer::OnPropertyChanged(ElementProperty property) {
    if (property == ElementProperty::IsActive)
        ApplyIsActive();
}

void ProgressRingPeer::ApplyIsActive() {
    gtk_spinner_set_spinning(GTK_SPINNER(Widget()), _ring.IsActive());
}

} // namespace Velt::Platform::Desktop
