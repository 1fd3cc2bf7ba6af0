#pragma once

// A ProgressRing as a GtkSpinner that turns while the ring is active.

#include "WidgetPeer.h"
#include "Windows.UI.Xaml.Controls.h"

namespace Velt::Platform::Desktop {

class ProgressRingPeer final : public WidgetPeer {
public:
    explicit ProgressRingPeer(Windows::UI::Xaml::Controls::ProgressRing& ring);

protected:
    void OnPropertyChanged(ElementProperty property) override;

private:
    void ApplyIsActive();

    Windows::UI::Xaml::Controls::ProgressRing& _ring;
};

} // namespace Velt::Platform::Desktop
