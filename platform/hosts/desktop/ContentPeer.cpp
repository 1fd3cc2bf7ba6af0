/*
 * Shows one piece of content in a vertical box that expands to fill its room. Construction and
 * each change of the Content property empty the box and fill it again, either with the widget of
 * the content element's peer or with a new label for a text. Other content, or an element without
 * a peer, leaves the box empty.
 */
#include "ContentPeer.h"

#include "Widgets.h"
#include "Windows.UI.Xaml.Controls.h"

#include <string>

namespace Velt::Platform::Desktop {

using Windows::Foundation::IInspectable;
using Windows::UI::Xaml::UIElement;
using Windows::UI::Xaml::Controls::ContentControl;
using Windows::UI::Xaml::Controls::UserControl;

ContentPeer::ContentPeer(UIElement& element)
    : WidgetPeer(element, gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)) {
    gtk_widget_set_hexpand(Widget(), true);
    gtk_widget_set_vexpand(Widget(), true);
    ShowContent();
}

ContentPeer::~ContentPeer() {
    if (_shown && gtk_widget_get_parent(_shown.get()) == Widget())
        gtk_box_remove(GTK_BOX(Widget()), _shown.get());
}

void ContentPeer::OnPropertyChanged(ElementProperty property) {
    if (property == ElementProperty::Content)
        ShowContent();
}

std::shared_ptr<IInspectable> ContentPeer::Content() const {
    if (auto* user = dynamic_cast<UserControl*>(&Element()))
        return user->Content();
    if (auto* content = dynamic_cast<ContentControl*>(&Element()))
        return content->Content();
    return nullptr;
}

void ContentPeer::ShowContent() {
    auto* box = GTK_BOX(Widget());
    // Another peer may have taken the widget into its own container since, and a box may only
    // remove its own children.
    if (_shown && gtk_widget_get_parent(_shown.get()) == Widget())
        gtk_box_remove(box, _shown.get());
    _shown.reset();

    auto const content = Content();
    GtkWidget* widget = nullptr;
    bool fills = false;
    if (auto element = std::dynamic_pointer_cast<UIElement>(content)) {
        if (auto* peer = Of(element.get())) {
            widget = peer->Widget();
            fills = peer->Fills();
        }
    } else if (auto text = Windows::Foundation::try_unbox<std::string>(content)) {
        widget = gtk_label_new(text->c_str());
    }
    if (!widget)
        return;
    // The reference is taken before detaching, because leaving the old parent drops that parent's
    // reference. It also lets the parent check above run later on a widget that has moved
    // elsewhere.
    _shown = GRef<GtkWidget>::Sink(widget);
    Widgets::Detach(widget);
    if (fills) {
        gtk_widget_set_hexpand(widget, true);
        gtk_widget_set_vexpand(widget, true);
    }
    gtk_box_append(box, widget);
}

} // namespace Velt::Platform::Desktop
