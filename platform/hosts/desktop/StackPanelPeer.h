#pragma once

// A StackPanel (or any other panel) as a GtkBox: its children in a row or a column, in order.

#include "WidgetPeer.h"
#include "Windows.UI.Xaml.Controls.h"

namespace Velt::Platform::Desktop {

class StackPanelPeer final : public WidgetPeer {
public:
    explicit StackPanelPeer(Windows::UI::Xaml::Controls::Panel& panel);
    ~StackPanelPeer() override;

protected:
    void OnPropertyChanged(ElementProperty property) override;

private:
    void ApplyOrientation();
    void Arrange();

    Windows::UI::Xaml::Controls::Panel& _panel;
};

} // namespace Velt::Platform::Desktop
