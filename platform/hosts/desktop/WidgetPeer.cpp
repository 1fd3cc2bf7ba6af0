/*
 * Ties an element to a GTK widget. The constructor stores the peer's address on the widget and
 * copies the element's visibility and enabled state to it; PropertyChanged then keeps those two
 * current and passes each change on to the derived class. The stored address is what lets
 * Container climb the GTK parents and find another peer without any list of peers being kept.
 */
#include "WidgetPeer.h"

#include "Widgets.h"
#include "Windows.UI.Xaml.Controls.h"

namespace Velt::Platform::Desktop {

namespace {
// Where a widget keeps a pointer to the peer that owns it, so that a peer can find the container
// that shows it by walking up the widget tree.
constexpr char PeerKey[] = "velt-element-peer";
} // namespace

WidgetPeer::WidgetPeer(Windows::UI::Xaml::UIElement& element, GtkWidget* widget)
    : _element(element), _widget(GRef<GtkWidget>::Sink(widget)) {
    g_object_set_data(G_OBJECT(_widget.get()), PeerKey, this);
    ApplyVisibility();
    ApplyIsEnabled();
}

WidgetPeer::~WidgetPeer() {
    auto* widget = _widget.get();
    // Cleared only while the entry is still this peer's own: a later peer for the same widget
    // would have replaced it, and its entry must stay.
    if (g_object_get_data(G_OBJECT(widget), PeerKey) == this)
        g_object_set_data(G_OBJECT(widget), PeerKey, nullptr);
    // The widget may outlive the peer through other references, so handlers that carry this peer
    // as their data must go first.
    g_signal_handlers_disconnect_by_data(widget, this);
    Widgets::Detach(widget);
}

void WidgetPeer::PropertyChanged(ElementProperty property) {
    switch (property) {
    case ElementProperty::Visibility:
        ApplyVisibility();
        break;
    case ElementProperty::IsEnabled:
        ApplyIsEnabled();
        break;
    case ElementProperty::GridCell:
        // The element's cell changed: the grid that holds it arranges its children again.
        if (auto* container = Container())
            container->ChildLayoutChanged();
        break;
    default:
        break;
    }
    OnPropertyChanged(property);
}

WidgetPeer* WidgetPeer::Of(Windows::UI::Xaml::UIElement const* element) noexcept {
    return element ? dynamic_cast<WidgetPeer*>(Velt::Platform::ElementAccess::Peer(*element))
                   : nullptr;
}

WidgetPeer* WidgetPeer::OfWidget(GtkWidget* widget) noexcept {
    return widget ? static_cast<WidgetPeer*>(g_object_get_data(G_OBJECT(widget), PeerKey))
                  : nullptr;
}

WidgetPeer* WidgetPeer::Container() const noexcept {
    for (auto* above = gtk_widget_get_parent(_widget.get()); above;
         above = gtk_widget_get_parent(above)) {
        // Parents without a peer, such as a plain box used for layout, are stepped over.
        if (auto* peer = OfWidget(above))
            return peer;
    }
    return nullptr;
}

GtkWidget* WidgetPeer::WidgetOf(Windows::UI::Xaml::UIElement const* element) noexcept {
    auto* peer = Of(element);
    return peer ? peer->Widget() : nullptr;
}

void WidgetPeer::ApplyVisibility() {
    gtk_widget_set_visible(_widget.get(),
                           _element.Visibility() == Windows::UI::Xaml::Visibility::Visible);
}

void WidgetPeer::ApplyIsEnabled() {
    // For an element that is not a Control the widget's sensitivity is left untouched.
    if (auto* control = dynamic_cast<Windows::UI::Xaml::Controls::Control*>(&_element))
        gtk_widget_set_sensitive(_widget.get(), control->IsEnabled());
}

} // namespace Velt::Platform::Desktop
