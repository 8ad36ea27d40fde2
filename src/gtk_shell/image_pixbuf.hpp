#pragma once
// A page's image (straight-alpha RGBA) as a pixbuf for menus and tray icons, scaled up or down
// to fill a square of `size` pixels along its longer side. Pixbufs need no display.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "gtk_platform/g_owned.hpp"
#include "plugins/image/image.hpp"

namespace parvel::gtk {

GObjectPtr<GdkPixbuf> pixbuf_of(const Image& image, int size);

}  // namespace parvel::gtk
