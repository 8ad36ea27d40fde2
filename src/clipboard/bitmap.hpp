#pragma once
// The bitmap of a copied image: a packed 24-bit bottom-up device-independent bitmap (a 40-byte
// BITMAPINFOHEADER, then the rows, bottom row first, blue-green-red, each padded to 4 bytes),
// with transparency composited over white.
#include <cstdint>
#include <string_view>

#include "clipboard/status.hpp"
#include "ipc/args.hpp"
#include "platform/image_decoder.hpp"

namespace parvel {

inline constexpr std::size_t kBitmapHeaderSize = 40;
// Bounds one bitmap to about 120 MB of pixel rows.
inline constexpr std::uint64_t kMaxBitmapPixels = 40'000'000;

// Bytes per row: 3 per pixel, raised to a multiple of 4.
std::size_t dib_stride(std::uint32_t width);
// Refuses a zero dimension or more than 40,000,000 pixels.
Status check_bitmap_size(std::int64_t width, std::int64_t height);
Bytes dib_of_pixels(const platform::PixelView& pixels);

// Reads the image's size from its header first, so that an oversized image is refused before
// it is decoded; then decodes it with the installed decoder.
Expected<Bytes> image_file_to_dib(std::string_view path);

}  // namespace parvel
