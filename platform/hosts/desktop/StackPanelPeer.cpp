/*
 * Mirrors a panel's children into one GTK box. A change of Children or Orientation arrives in
 * OnPropertyChanged, which reruns Arrange or ApplyOrientation; the constructor runs both once, so
 * the box matches a panel that was filled earlier.
 */
#include "StackPanelPeer.h"

#include "Widgets.h"

namespace Velt::Platform::Desktop {

using Windows::UI::Xaml::Controls::Orientation;
using Windows::UI::Xaml::Controls::StackPanel;

namespace {
constexpr int Spacing = 6;
}

StackPanelPeer::StackPanelPeer(Windows::UI::Xaml::Controls::Panel& panel)
    : WidgetPeer(panel, gtk_box_new(GTK_ORIENTATION_VERTICAL, Spacing)), _panel(panel) {
    ApplyOrientation();
    Arrange();
}

// Empties the box first, so that no child widget keeps a parent that is going away.
StackPanelPeer::~StackPanelPeer() {
    auto* box = Widget();
    while (auto* child = gtk_widget_get_first_child(box))
        gtk_box_remove(GTK_BOX(box), child);
}

void StackPanelPeer::OnPropertyChanged(ElementProperty property) {
    if (property == ElementProperty::Children)
        Arrange();
    else if (property == ElementProperty::Orientation)
        ApplyOrientation();
}

void StackPanelPeer::ApplyOrientation() {
    // Null for a panel of another type, which is then laid out as a column.
    auto const* stack = dynamic_cast<StackPanel const*>(&_panel);
    auto const horizontal = stack && stack->Orientation() == Orientation::Horizontal;
    gtk_orientable_set_orientation(GTK_ORIENTABLE(Widget()), horizontal ? GTK_ORIENTATION_HORIZONTAL
                                                                        : GTK_ORIENTATION_VERTICAL);
}

// Rebuilds the whole box, so its order follows Children() whatever changed.
void StackPanelPeer::Arrange() {
    auto* box = Widget();
    while (auto* child = gtk_widget_get_first_child(box))
        gtk_box_remove(GTK_BOX(box), child);
    for (auto const& child : _panel.Children()) {
        auto* widget = WidgetOf(child.get());
        if (!widget)
            continue;
        // gtk_box_append needs a widget that has no parent.
        Widgets::Detach(widget);
        gtk_box_append(GTK_BOX(box), widget);
    }
}

} // namespace Velt::Platform::Desktop
