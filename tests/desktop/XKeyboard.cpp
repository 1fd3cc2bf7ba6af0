#include "XKeyboard.h"

#include <gdk/x11/gdkx.h>

#include <dlfcn.h>

namespace Velt::Platform::Desktop::Testing {

namespace {

// XTest comes without its development files, and the tests do not link Xlib themselves (GTK
// loads it): the few functions needed are found at run time.
struct X {
    int (*fakeKeyEvent)(Display*, unsigned, int, unsigned long) = nullptr;
    int (*setInputFocus)(Display*, Window, int, Time) = nullptr;
    KeyCode (*keysymToKeycode)(Display*, KeySym) = nullptr;
    int (*flush)(Display*) = nullptr;

    static X const& Get() {
        static X const x = [] {
            X found;
            auto* xtst = dlopen("libXtst.so.6", RTLD_NOW);
            auto* xlib = dlopen("libX11.so.6", RTLD_NOW);
            if (!xtst || !xlib)
                return found;
            found.fakeKeyEvent =
                reinterpret_cast<decltype(found.fakeKeyEvent)>(dlsym(xtst, "XTestFakeKeyEvent"));
            found.setInputFocus =
                reinterpret_cast<decltype(found.setInputFocus)>(dlsym(xlib, "XSetInputFocus"));
            found.keysymToKeycode =
                reinterpret_cast<decltype(found.keysymToKeycode)>(dlsym(xlib, "XKeysymToKeycode"));
            found.flush = reinterpret_cast<decltype(found.flush)>(dlsym(xlib, "XFlush"));
            return found;
        }();
        return x;
    }
    bool Complete() const { return fakeKeyEvent && setInputFocus && keysymToKeycode && flush; }
};

} // namespace

bool PressKey(GtkWindow* window, guint key, bool shift) {
    auto const& x = X::Get();
    auto* gdkDisplay = gdk_display_get_default();
    if (!x.Complete() || !GDK_IS_X11_DISPLAY(gdkDisplay))
        return false;
    auto* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    auto const xid = gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(window)));
    // With no window manager on the test display, the window has the keyboard only when asked.
    x.setInputFocus(display, xid, RevertToParent, CurrentTime);
    auto const shiftCode = x.keysymToKeycode(display, XK_Shift_L);
    auto const code = x.keysymToKeycode(display, key);
    if (shift)
        x.fakeKeyEvent(display, shiftCode, True, CurrentTime);
    x.fakeKeyEvent(display, code, True, CurrentTime);
    x.fakeKeyEvent(display, code, False, CurrentTime);
    if (shift)
        x.fakeKeyEvent(display, shiftCode, False, CurrentTime);
    x.flush(display);
    return true;
}

} // namespace Velt::Platform::Desktop::Testing
