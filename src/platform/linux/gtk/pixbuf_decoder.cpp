/*
 * Reads image dimensions, or decodes whole images, through gdk-pixbuf. A decoded image comes back
 * as a view onto the pixbuf's own pixel memory. It comes with a shared owner that unrefs the
 * pixbuf when its last holder lets go, so the view is valid only while some copy of the owner is
 * kept.
 */
#include "platform/linux/gtk/pixbuf_decoder.hpp"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include "kit/os_error.hpp"

namespace parvel::gtk {
namespace {

constexpr const char* kUnknownFormat = "不是可识别的图片格式";
constexpr const char* kUnsupportedLayout = "不支持的像素格式";

// Why gdk-pixbuf could not tell the format: the file itself, or its content.
std::string unrecognised_cause(const std::string& path) {
    // Opening the file on its own tells a missing or unreadable file, reported with the OS error,
    // apart from a file whose content no loader recognises.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return last_os_error();
    ::close(fd);
    return kUnknownFormat;
}

}  // namespace

Expected<platform::ImageSize> PixbufDecoder::read_size(const std::string& path) {
    gint width = -1;
    gint height = -1;
    if (gdk_pixbuf_get_file_info(path.c_str(), &width, &height) == nullptr) {
        return Failure{unrecognised_cause(path)};
    }
    return platform::ImageSize{width, height};
}

Expected<platform::DecodedImage> PixbufDecoder::decode(const std::string& path) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (pixbuf == nullptr) {
        // gdk-pixbuf may fail without setting a GError; the generic unknown-format message is used
        // then.
        std::string cause = error != nullptr ? error->message : kUnknownFormat;
        g_clear_error(&error);
        return Failure{std::move(cause)};
    }
    std::shared_ptr<const void> owner(pixbuf,
                                      [](const void* p) { g_object_unref(const_cast<void*>(p)); });
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
    // Only 8-bit RGB is accepted, with 3 channels, or 4 when alpha is present; any other layout
    // fails here and is not converted.
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels != (alpha ? 4 : 3)) {
        return Failure{kUnsupportedLayout};
    }
    platform::PixelView pixels;
    pixels.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf));
    pixels.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf));
    // Rows may be padded, so a row starts every row_stride bytes and not every width * channels
    // bytes.
    pixels.row_stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    pixels.channels = channels;
    pixels.data = gdk_pixbuf_read_pixels(pixbuf);
    return platform::DecodedImage{pixels, std::move(owner)};
}

}  // namespace parvel::gtk
