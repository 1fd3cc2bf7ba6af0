#pragma once

// The desktop counterpart of one element: a GTK widget that shows it. Every element the desktop
// host creates gets one; kinds of elements that need more than a plain widget derive from it.

#include "GRef.h"
#include "Velt.Platform.Host.h"
#include "Windows.UI.Xaml.h"

#include <gtk/gtk.h>

namespace Velt::Platform::Desktop {

class WidgetPeer : public IElementPeer {
public:
    // Takes its own reference to `widget`.
    WidgetPeer(Windows::UI::Xaml::UIElement& element, GtkWidget* widget);
    ~WidgetPeer() override;
    WidgetPeer(WidgetPeer const&) = delete;
    WidgetPeer& operator=(WidgetPeer const&) = delete;

    void PropertyChanged(ElementProperty property) final;

    GtkWidget* Widget() const noexcept { return _widget.get(); }
    Windows::UI::Xaml::UIElement& Element() const noexcept { return _element; }

    // Whether the widget takes all the room its container gives it (a page, a grid, a web view)
    // rather than keeping its natural size (a panel of controls, a button, a text).
    virtual bool Fills() const { return false; }

    // A child of this peer's element moved to another cell.
    virtual void ChildLayoutChanged() {}

    // The peer of an element, or null when the desktop host did not make it.
    static WidgetPeer* Of(Windows::UI::Xaml::UIElement const* element) noexcept;
    // The peer whose widget this is, or null.
    static WidgetPeer* OfWidget(GtkWidget* widget) noexcept;
    // The nearest peer above this one in the widget tree: the container that shows it, if any.
    WidgetPeer* Container() const noexcept;

protected:
    // What a kind of element does when one of its own properties changed. Visibility and
    // IsEnabled are handled for every element before this runs.
    virtual void OnPropertyChanged(ElementProperty property) { (void)property; }

    // The widget that shows an element given as content, or null when it has none.
    static GtkWidget* WidgetOf(Windows::UI::Xaml::UIElement const* element) noexcept;

private:
    void ApplyVisibility();
    void ApplyIsEnabled();

    Windows::UI::Xaml::UIElement& _element;
    GRef<GtkWidget> _widget;
};

} // namespace Velt::Platform::Desktop
