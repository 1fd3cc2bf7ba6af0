#pragma once

// Keys, and the launcher that opens an address in the user's default browser.

#include "Windows.Foundation.h"

#include <cstdint>
#include <memory>

namespace Windows::System {

enum class VirtualKey : std::int32_t {
    None = 0,
    Back = 8,
    Enter = 13,
    Menu = 18,
    Escape = 27,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    F5 = 116,
    GoBack = 166,
    GoForward = 167,
    Refresh = 168,
};

enum class VirtualKeyModifiers : std::uint32_t {
    None = 0,
    Control = 1,
    Menu = 2,
    Shift = 4,
    Windows = 8,
};

constexpr VirtualKeyModifiers operator|(VirtualKeyModifiers a, VirtualKeyModifiers b) noexcept {
    return static_cast<VirtualKeyModifiers>(static_cast<std::uint32_t>(a) |
                                            static_cast<std::uint32_t>(b));
}

struct Launcher {
    // Hands the address to the default browser. The result tells whether it was handed over; a
    // null address is an error of the operation, never of the call.
    static Windows::Foundation::IAsyncOperation<bool>
    LaunchUriAsync(std::shared_ptr<Windows::Foundation::Uri> const& uri);
};

} // namespace Windows::System
