#pragma once

// Pictures of what a window shows, drawn by GTK itself, so they need no screen-grabbing tool and
// show the window alone.

#include <gtk/gtk.h>

#include <string>

namespace Velt::Platform::Desktop {

struct Screenshot {
    // Renders the window as it is drawn now and writes it as a PNG file. False, with a message in
    // `error`, when the window has no size yet or the file cannot be written.
    static bool SavePng(GtkWindow* window, std::string const& path, std::string& error);
};

} // namespace Velt::Platform::Desktop
