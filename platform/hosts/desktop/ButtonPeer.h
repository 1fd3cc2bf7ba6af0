#pragma once

// A Button or HyperlinkButton as a GtkButton: its content as text, icon or child widget; a click
// raises the element's Click. A hyperlink button is drawn flat and underlined, like a link.

#include "WidgetPeer.h"
#include "Windows.UI.Xaml.Controls.h"

namespace Velt::Platform::Desktop {

class ButtonPeer final : public WidgetPeer {
public:
    explicit ButtonPeer(Windows::UI::Xaml::Controls::Primitives::ButtonBase& button);
    ~ButtonPeer() override;

    // The icon the button shows for its text, or empty when it shows the text itself.
    std::string const& IconName() const noexcept { return _iconName; }

protected:
    void OnPropertyChanged(ElementProperty property) override;

private:
    static void OnClicked(GtkButton* widget, gpointer self);
    void ShowContent();

    Windows::UI::Xaml::Controls::Primitives::ButtonBase& _button;
    bool const _isLink;
    std::string _iconName;
};

} // namespace Velt::Platform::Desktop
