#pragma once
// Puts the X11 clipboard and gdk-pixbuf decoding behind the clipboard commands. Call once at
// start-up; the clipboard then works while the GTK main loop runs.
namespace parvel {

void install_gtk_clipboard();

}  // namespace parvel
