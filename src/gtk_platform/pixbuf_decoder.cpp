/*
 * Decodes images with gdk-pixbuf into a pixel view that points into the pixbuf's own memory, with
 * a shared owner in the answer that keeps the pixbuf alive. Reading a size asks only for the
 * file's stated dimensions. A file is decoded whole. A byte buffer goes through a loader whose
 * size-prepared signal can cancel the pixels when width times height is over the caller's cap.
 * Every decoded result passes the same layout check before it is returned. Failures carry the
 * GError text where there is one, else a fixed message.
 */
#include "gtk_platform/pixbuf_decoder.hpp"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <string>

#include "kit/os_error.hpp"

namespace parvel::gtk {
namespace {

constexpr const char* kUnknownFormat = "不是可识别的图片格式";
constexpr const char* kUnsupportedLayout = "不支持的像素格式";

// Why gdk-pixbuf could not tell the format: the file itself, or its content.
std::string unrecognised_cause(const std::string& path) {
    // gdk-pixbuf gives no reason when it cannot tell the format, so opening the file here tells an
    // unreadable path (the OS error text) apart from a readable file whose content is not a known
    // format.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return last_os_error();
    ::close(fd);
    return kUnknownFormat;
}

// The pixels of a decoded pixbuf, which the answer keeps alive; 8-bit RGB or RGBA only.
Expected<platform::DecodedImage> pixels_of(GdkPixbuf* pixbuf) {
    // The owner is built before the layout check, so the pixbuf's reference is dropped on the
    // refusal path too; the pixel pointer set below is valid only while this owner or a copy of it
    // lives.
    std::shared_ptr<const void> owner(pixbuf,
                                      [](const void* p) { g_object_unref(const_cast<void*>(p)); });
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
    // Only 8-bit RGB with 3 channels, or 4 with alpha, passes; for example, a 4-channel pixbuf
    // without alpha is refused.
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels != (alpha ? 4 : 3)) {
        return Failure{kUnsupportedLayout};
    }
    platform::PixelView pixels;
    pixels.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf));
    pixels.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf));
    // Rows can be padded, so the stride can exceed width times channels and readers must step by
    // it.
    pixels.row_stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    pixels.channels = channels;
    pixels.data = gdk_pixbuf_read_pixels(pixbuf);
    return platform::DecodedImage{pixels, std::move(owner)};
}

// Uses the GError's message when there is one, else `otherwise`, and clears the error in both
// cases so it is not leaked.
std::string take_message(GError*& error, const char* otherwise) {
    std::string cause = error != nullptr ? error->message : otherwise;
    g_clear_error(&error);
    return cause;
}

// Stops a load whose stated size is over the limit before its pixel memory is allocated.
struct SizeLimit {
    std::uint64_t max_pixels = 0;
    bool exceeded = false;
};

// Called once the loader knows the image's size, before pixel memory. The product is taken in 64
// bits: 70000 × 70000 = 4.9e9 would overflow gint. A zero or negative side counts as over the
// limit.
void on_size_prepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
    auto* limit = static_cast<SizeLimit*>(data);
    if (width > 0 && height > 0 && std::uint64_t(width) * std::uint64_t(height) <= limit->max_pixels) return;
    limit->exceeded = true;
    // A size of zero makes the loader skip the pixels.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
}

}  // namespace

Expected<platform::ImageSize> PixbufDecoder::read_size(const std::string& path) {
    gint width = -1;
    gint height = -1;
    // Only the header is read; a null answer means the format was not recognised or the file could
    // not be read.
    if (gdk_pixbuf_get_file_info(path.c_str(), &width, &height) == nullptr) {
        return Failure{unrecognised_cause(path)};
    }
    return platform::ImageSize{width, height};
}

Expected<platform::DecodedImage> PixbufDecoder::decode(const std::string& path) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (pixbuf == nullptr) return Failure{take_message(error, kUnknownFormat)};
    return pixels_of(pixbuf);
}

Expected<platform::DecodedImage> PixbufDecoder::decode_bytes(const std::uint8_t* data, std::size_t size,
                                                             std::uint64_t max_pixels) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    // `limit` lives on this stack frame; the loader is released before the function returns, so
    // the signal handler never sees it dangle.
    SizeLimit limit{max_pixels};
    g_signal_connect(loader, "size-prepared", G_CALLBACK(on_size_prepared), &limit);
    GError* error = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader, data, size, &error) != FALSE;
    // Close still runs after a failed write, but then gets no error slot, since `error` already
    // holds the write's message and a set GError must not be overwritten.
    const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr) != FALSE;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // The pixbuf belongs to the loader; this extra reference keeps it after the loader is released
    // on the next line.
    if (pixbuf != nullptr) g_object_ref(pixbuf);
    g_object_unref(loader);
    // Checked before the write and close results, so an image cut off by the limit reports the
    // limit rather than whatever the loader says; for example, with max_pixels 1000000 a 2000×1000
    // image answers "the image has more than 1000000 pixels".
    if (limit.exceeded) {
        if (pixbuf != nullptr) g_object_unref(pixbuf);
        g_clear_error(&error);
        return Failure{"the image has more than " + std::to_string(max_pixels) + " pixels"};
    }
    if (!written || !closed || pixbuf == nullptr) {
        if (pixbuf != nullptr) g_object_unref(pixbuf);
        return Failure{take_message(error, kUnknownFormat)};
    }
    return pixels_of(pixbuf);
}

}  // namespace parvel::gtk
