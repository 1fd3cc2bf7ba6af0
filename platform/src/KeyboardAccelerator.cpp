/*
 * Raises the invoked event and returns its arguments, so that the caller can read what the
 * handlers set on them.
 */
#include "Windows.UI.Xaml.Input.h"

namespace Windows::UI::Xaml::Input {

std::shared_ptr<KeyboardAcceleratorInvokedEventArgs> KeyboardAccelerator::Invoke() {
    auto args = Windows::Foundation::make<KeyboardAcceleratorInvokedEventArgs>();
    auto self = std::dynamic_pointer_cast<KeyboardAccelerator>(weak_from_this().lock());
    _invoked(self, args);
    return args;
}

} // namespace Windows::UI::Xaml::Input
