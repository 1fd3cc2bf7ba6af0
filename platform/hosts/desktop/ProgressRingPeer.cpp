#include "ProgressRingPeer.h"

namespace Velt::Platform::Desktop {

namespace {
constexpr int RingSize = 32;
}

ProgressRingPeer::ProgressRingPeer(Windows::UI::Xaml::Controls::ProgressRing& ring)
    : WidgetPeer(ring, gtk_spinner_new()), _ring(ring) {
    gtk_widget_set_size_request(Widget(), RingSize, RingSize);
    gtk_widget_set_halign(Widget(), GTK_ALIGN_CENTER);
    ApplyIsActive();
}

void ProgressRingPeer::OnPropertyChanged(ElementProperty property) {
    if (property == ElementProperty::IsActive)
        ApplyIsActive();
}

void ProgressRingPeer::ApplyIsActive() {
    gtk_spinner_set_spinning(GTK_SPINNER(Widget()), _ring.IsActive());
}

} // namespace Velt::Platform::Desktop
