/*
 * Copies the image's RGBA rows into a new pixbuf, then returns it as is when its longer side
 * already equals `size`, or else a bilinear scaled copy; null when the pixbuf cannot be made.
 */
#include "gtk_shell/image_pixbuf.hpp"

#include <algorithm>

namespace parvel::gtk {

GObjectPtr<GdkPixbuf> pixbuf_of(const Image& image, int size) {
    GObjectPtr<GdkPixbuf> full(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, int(image.width()), int(image.height())));
    if (!full) return nullptr;
    const int stride = gdk_pixbuf_get_rowstride(full.get());
    guchar* pixels = gdk_pixbuf_get_pixels(full.get());
    const std::size_t row = std::size_t(image.width()) * 4;
    for (std::uint32_t y = 0; y < image.height(); ++y) {
        // Copied row by row because the pixbuf's rowstride can be wider than width × 4.
        std::copy_n(image.rgba().data() + y * row, row, pixels + std::size_t(y) * stride);
    }
    if (std::max(image.width(), image.height()) == std::uint32_t(size)) return full;
    const double scale = double(size) / std::max(image.width(), image.height());
    // For 300×150 at size 100, scale is 1/3, giving 100×50; the floor of 1 keeps a very thin image
    // visible.
    const int width = std::max(1, int(image.width() * scale));
    const int height = std::max(1, int(image.height() * scale));
    return GObjectPtr<GdkPixbuf>(gdk_pixbuf_scale_simple(full.get(), width, height, GDK_INTERP_BILINEAR));
}

}  // namespace parvel::gtk
