/*
 * Builds a packed 24-bit bottom-up device-independent bitmap from an image file. image_file_to_dib
 * trims the path and gets the platform decoder. It reads only the header size and refuses an
 * oversized image through check_bitmap_size before decoding, then checks the decoded size again.
 * dib_of_pixels writes the 40-byte header and the rows composited over white.
 */
#include "clipboard/bitmap.hpp"

#include "clipboard/messages.hpp"
#include "kit/text.hpp"

namespace parvel {
namespace text = clipboard_text;

namespace {

// Little-endian, as the header fields require: 0x0102 is stored as 02 01.
void put_u16(Bytes& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put_u32(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A channel of a pixel with straight alpha, laid over white.
std::uint8_t over_white(std::uint8_t channel, std::uint8_t alpha) {
    // Rounded division of c*a + 255*(255-a) by 255: alpha 0 gives 255, alpha 255 gives the
    // channel, and channel 0 at alpha 128 gives (0 + 32385 + 127)/255 = 127.
    return static_cast<std::uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace

std::size_t dib_stride(std::uint32_t width) {
    // Adding 3 and clearing the low two bits rounds up to a multiple of 4: width 5 needs 15 bytes
    // and gets 16, width 4 stays at 12.
    return (3 * static_cast<std::size_t>(width) + 3) & ~static_cast<std::size_t>(3);
}

Status check_bitmap_size(std::int64_t width, std::int64_t height) {
    // Negatives are reported as unreadable, checked before zero.
    if (width < 0 || height < 0) return Failure{std::string(text::kImageSizeUnreadable)};
    if (width == 0 || height == 0) return Failure{text::image_size_zero(width, height)};
    // 8000x5000 = 40,000,000 passes; one more pixel is refused.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxBitmapPixels) {
        return Failure{text::image_too_large(width, height)};
    }
    return succeeded();
}

Bytes dib_of_pixels(const platform::PixelView& image) {
    const std::size_t stride = dib_stride(image.width);
    // Zero-filled, so unwritten header fields and the row padding stay 0.
    Bytes dib(kBitmapHeaderSize + stride * image.height, 0);
    put_u32(dib, 0, static_cast<std::uint32_t>(kBitmapHeaderSize));
    put_u32(dib, 4, image.width);
    put_u32(dib, 8, image.height);  // positive: rows stored bottom-up
    put_u16(dib, 12, 1);            // planes
    put_u16(dib, 14, 24);           // bits per pixel; the rest (BI_RGB, sizes, colours) stays 0

    const bool has_alpha = image.channels == 4;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* src = image.data + static_cast<std::size_t>(y) * image.row_stride;
        // Source row y goes to DIB row height-1-y, since a positive height means bottom row first.
        std::uint8_t* dst = dib.data() + kBitmapHeaderSize + (image.height - 1 - y) * stride;
        for (std::uint32_t x = 0; x < image.width; ++x, src += image.channels, dst += 3) {
            // Any channel count other than 4 is treated as fully opaque.
            const std::uint8_t alpha = has_alpha ? src[3] : 255;
            // Source channels 0, 1 and 2 are written reversed, as blue, green, red.
            dst[0] = over_white(src[2], alpha);
            dst[1] = over_white(src[1], alpha);
            dst[2] = over_white(src[0], alpha);
        }
    }
    return dib;
}

Expected<Bytes> image_file_to_dib(std::string_view path) {
    // The trimmed path is used both for decoding and in every message.
    const std::string trimmed(trim_unicode_ws(path));
    if (trimmed.empty()) return Failure{std::string(text::kImagePathEmpty)};
    auto decoder = platform::image_decoder();
    if (!decoder) return Failure{std::string(text::kNoImageDecoder)};

    auto size = decoder->read_size(trimmed);
    if (!size) return Failure{text::image_decode_failed(size.error(), trimmed)};
    if (auto fits = check_bitmap_size(size->width, size->height); !fits)
        return Failure{fits.error()};

    auto image = decoder->decode(trimmed);
    if (!image) return Failure{text::image_decode_failed(image.error(), trimmed)};
    // The header may have claimed less than the decoder produced.
    const auto& pixels = image->pixels;
    if (auto fits = check_bitmap_size(pixels.width, pixels.height); !fits)
        return Failure{fits.error()};
    return dib_of_pixels(pixels);
}

}  // namespace parvel
