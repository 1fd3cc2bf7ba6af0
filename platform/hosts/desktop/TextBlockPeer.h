#pragma once

// A TextBlock as a GtkLabel that wraps long texts.

#include "WidgetPeer.h"
#include "Windows.UI.Xaml.Controls.h"

namespace Velt::Platform::Desktop {

class TextBlockPeer final : public WidgetPeer {
public:
    explicit TextBlockPeer(Windows::UI::Xaml::Controls::TextBlock& text);

protected:
    void OnPropertyChanged(ElementProperty property) override;

private:
    Windows::UI::Xaml::Controls::TextBlock& _text;
};

} // namespace Velt::Platform::Desktop
