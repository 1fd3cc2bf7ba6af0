#pragma once

// Opens addresses in the user's default browser through GIO. The address travels as one argument
// of the browser's own command line, never through a shell.

#include "Velt.Platform.Host.h"

#include <string>

namespace Velt::Platform::Desktop {

class DesktopLauncher final : public ILauncher {
public:
    // True once GIO handed the address to the default handler; false when it could not (no
    // browser is registered, or the browser could not be started). A null address is an error
    // of the operation.
    IAsyncOperation<bool> LaunchUriAsync(std::shared_ptr<Uri> const& uri) override;

    // The same for an address as text, exactly as it is given.
    IAsyncOperation<bool> LaunchAddressAsync(std::string const& address);
};

} // namespace Velt::Platform::Desktop
