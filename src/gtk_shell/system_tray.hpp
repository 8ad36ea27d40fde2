#pragma once
// Whether the desktop has a system tray: a tray manager owns the X11 tray selection of the
// default screen. (Xlib's names stay in the source file: its "Status" macro would clash.)
namespace parvel::gtk {

// Main thread.
bool has_system_tray();

}  // namespace parvel::gtk
