#pragma once

// Buttons whose text names a browser command show the desktop's icon for it, the way browsers'
// own toolbars do; every other button shows its text.

#include <string>
#include <string_view>

namespace Velt::Platform::Desktop {

struct ButtonIcons {
    // The themed icon name for a button text ("Back", "Forward", "Refresh", "Open in browser",
    // or the matching symbol-font glyph), or empty when the text names no such command.
    static std::string IconNameFor(std::string_view text);
};

} // namespace Velt::Platform::Desktop
