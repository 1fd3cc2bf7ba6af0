/*
 * Ties a key and its modifiers to handlers. The owner sets the combination and subscribes to
 * Invoked; whoever detects the key press calls Invoke, which passes one arguments object to the
 * handlers and hands it back. The caller can then read Handled from that object to learn whether a
 * handler marked the press as dealt with.
 */
#pragma once

// Keyboard accelerators: a key with modifiers that invokes a handler.

#include "Windows.Foundation.h"
#include "Windows.System.h"

#include <memory>

namespace Windows::UI::Xaml::Input {

using Windows::Foundation::IInspectable;

class KeyboardAcceleratorInvokedEventArgs : public virtual IInspectable {
public:
    bool Handled() const noexcept { return _handled; }
    void Handled(bool value) noexcept { _handled = value; }

private:
    // Starts false, and Invoke makes new arguments, so a mark from one press does not carry over
    // to the next.
    bool _handled = false;
};

class KeyboardAccelerator : public virtual IInspectable {
public:
    using InvokedHandler =
        Windows::Foundation::TypedEventHandler<KeyboardAccelerator,
                                               KeyboardAcceleratorInvokedEventArgs>;

    Windows::System::VirtualKey Key() const noexcept { return _key; }
    void Key(Windows::System::VirtualKey value) noexcept { _key = value; }
    Windows::System::VirtualKeyModifiers Modifiers() const noexcept { return _modifiers; }
    void Modifiers(Windows::System::VirtualKeyModifiers value) noexcept { _modifiers = value; }

    void add_Invoked(InvokedHandler const& handler) { _invoked.add(handler); }
    void remove_Invoked(InvokedHandler const& handler) { _invoked.remove(handler); }

    // The key combination was pressed: raises Invoked with new arguments and returns them.
    std::shared_ptr<KeyboardAcceleratorInvokedEventArgs> Invoke();

private:
    Windows::System::VirtualKey _key = Windows::System::VirtualKey::None;
    // The values are bit flags: Control | Shift gives 1 | 4 = 5, so test for one modifier by its
    // bit, not by equality.
    Windows::System::VirtualKeyModifiers _modifiers = Windows::System::VirtualKeyModifiers::None;
    Windows::Foundation::Event<InvokedHandler> _invoked;
};

} // namespace Windows::UI::Xaml::Input
