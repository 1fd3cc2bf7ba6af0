/*
 * Keeps a GtkButton in step with an element's content and passes its clicks back to the element.
 * Construction and each change of the Content property run the same routine, which clears what the
 * last content left behind and then picks one of four forms: a child element's widget, an
 * underlined label for a link, a themed icon, or a plain label. Child widgets belong to other
 * peers, so they are only borrowed here.
 */
#include "ButtonPeer.h"

#include "ButtonIcons.h"
#include "Widgets.h"

#include <string>

namespace Velt::Platform::Desktop {

using Windows::UI::Xaml::UIElement;
using Windows::UI::Xaml::Controls::HyperlinkButton;
using Windows::UI::Xaml::Controls::Primitives::ButtonBase;

namespace {

// Without a display there is no theme to ask, so the answer is false and the button falls back to
// its text.
bool ThemeHasIcon(std::string const& name) {
    auto* display = gdk_display_get_default();
    return display &&
           gtk_icon_theme_has_icon(gtk_icon_theme_get_for_display(display), name.c_str());
}

} // namespace

ButtonPeer::ButtonPeer(ButtonBase& button)
    : WidgetPeer(button, gtk_button_new()), _button(button),
      _isLink(dynamic_cast<HyperlinkButton*>(&button) != nullptr) {
    if (_isLink) {
        gtk_button_set_has_frame(GTK_BUTTON(Widget()), false);
        gtk_widget_add_css_class(Widget(), "link");
    }
    g_signal_connect(Widget(), "clicked", G_CALLBACK(OnClicked), this);
    ShowContent();
}

ButtonPeer::~ButtonPeer() {
    // A child element's widget belongs to that element's peer; it only leaves the button here.
    if (auto* child = gtk_button_get_child(GTK_BUTTON(Widget())); child && OfWidget(child))
        gtk_button_set_child(GTK_BUTTON(Widget()), nullptr);
}

void ButtonPeer::OnPropertyChanged(ElementProperty property) {
    if (property == ElementProperty::Content)
        ShowContent();
}

void ButtonPeer::OnClicked(GtkButton*, gpointer self) {
    auto& peer = *static_cast<ButtonPeer*>(self);
    // A click handler may take the page, and with it this button, out of the tree; the button
    // stays alive until its Click is over.
    auto const keepAlive = peer._button.weak_from_this().lock();
    // The handler is called from GTK's C code, which an exception must not unwind through, so it
    // is reported to the thread's dispatcher instead.
    try {
        Velt::Platform::ElementAccess::RaiseClick(peer._button);
    } catch (...) {
        Windows::Foundation::DispatcherQueue::ReportUnhandledErrorOnCurrentThread(
            std::current_exception());
    }
}

void ButtonPeer::ShowContent() {
    auto* button = GTK_BUTTON(Widget());
    if (auto* child = gtk_button_get_child(button); child && OfWidget(child))
        gtk_button_set_child(button, nullptr);
    // The previous content may have been shown as an icon, so its name and tooltip are cleared
    // before any of the early returns below.
    _iconName.clear();
    gtk_widget_set_tooltip_text(Widget(), nullptr);

    auto const& content = _button.Content();
    if (auto element = std::dynamic_pointer_cast<UIElement>(content)) {
        if (auto* widget = WidgetOf(element.get())) {
            // GTK accepts only a widget without a parent as a child, and this one may still sit
            // where the element was shown before.
            Widgets::Detach(widget);
            gtk_button_set_child(button, widget);
        } else {
            gtk_button_set_child(button, nullptr);
        }
        return;
    }

    // Content that is null or not a string becomes an empty text.
    auto const text = Windows::Foundation::try_unbox<std::string>(content).value_or("");
    if (_isLink) {
        auto* label = gtk_label_new(nullptr);
        // The label is set as markup for the underline, so a text such as "R&D" has to be escaped
        // first.
        auto* escaped = g_markup_escape_text(text.c_str(), -1);
        auto const markup = std::string("<u>") + escaped + "</u>";
        g_free(escaped);
        gtk_label_set_markup(GTK_LABEL(label), markup.c_str());
        gtk_button_set_child(button, label);
        return;
    }
    if (auto icon = ButtonIcons::IconNameFor(text); !icon.empty() && ThemeHasIcon(icon)) {
        _iconName = std::move(icon);
        gtk_button_set_icon_name(button, _iconName.c_str());
        gtk_widget_set_tooltip_text(Widget(), text.c_str());
        // An icon leaves no readable text on the button, so the text moves to the tooltip and to
        // the name that assistive tools read.
        gtk_accessible_update_property(GTK_ACCESSIBLE(Widget()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       text.c_str(), -1);
        return;
    }
    gtk_button_set_label(button, text.c_str());
}

} // namespace Velt::Platform::Desktop
