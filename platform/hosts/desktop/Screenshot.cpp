/*
 * Records a shown window's current look as a render node, has the window's own renderer turn it
 * into a texture and writes that out as a PNG. Failures return false with a reason in `error`,
 * which success leaves untouched.
 */
#include "Screenshot.h"

#include "GRef.h"

namespace Velt::Platform::Desktop {

bool Screenshot::SavePng(GtkWindow* window, std::string const& path, std::string& error) {
    auto* widget = GTK_WIDGET(window);
    int const width = gtk_widget_get_width(widget);
    int const height = gtk_widget_get_height(widget);
    auto* renderer = gtk_native_get_renderer(GTK_NATIVE(window));
    if (width <= 0 || height <= 0 || !renderer) {
        error = "the window is not shown";
        return false;
    }

    auto paintable = GRef<GdkPaintable>::Adopt(gtk_widget_paintable_new(widget));
    auto* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable.get(), GDK_SNAPSHOT(snapshot), width, height);
    auto* node = gtk_snapshot_free_to_node(snapshot);
    if (!node) {
        error = "the window drew nothing";
        return false;
    }
    // Without these bounds the texture would take the node's own, which drawing outside the widget
    // can enlarge. Sizes are logical: 480 by 640 gives 480 by 640 pixels, even on a scaled
    // display.
    graphene_rect_t const area =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    auto texture = GRef<GdkTexture>::Adopt(gsk_renderer_render_texture(renderer, node, &area));
    // Released before the check, so that failure frees it too.
    gsk_render_node_unref(node);
    if (!texture || !gdk_texture_save_to_png(texture.get(), path.c_str())) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace Velt::Platform::Desktop
