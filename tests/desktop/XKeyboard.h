#pragma once

// Key presses for the desktop tests, sent through the X server's XTest extension so that they
// reach GTK and WebKit exactly as a keyboard's would (GTK has no way to make key events itself).

#include <gtk/gtk.h>

namespace Velt::Platform::Desktop::Testing {

// Gives `window` the keyboard and presses and releases `key` (a GDK_KEY_ value) in it, with Shift
// held when `shift` is set. False when the display has no XTest.
bool PressKey(GtkWindow* window, guint key, bool shift = false);

} // namespace Velt::Platform::Desktop::Testing
