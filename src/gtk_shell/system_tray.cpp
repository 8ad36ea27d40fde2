/*
 * Reports a tray only on X11; with no default display or with another display backend it answers
 * false.
 */
#include "gtk_shell/system_tray.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <string>

namespace parvel::gtk {

bool has_system_tray() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    const int screen = gdk_x11_screen_get_screen_number(gdk_display_get_default_screen(display));
    // For screen 0 this asks for the owner of _NET_SYSTEM_TRAY_S0; None means no tray manager
    // holds it.
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    return XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != None;
}

}  // namespace parvel::gtk
