#pragma once
// Decoding image files into pixels. The decoder is installed by the application (gdk-pixbuf in
// the GTK platform library); without one every decode fails.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kit/expected.hpp"

namespace parvel::platform {

// Rows top to bottom, 3 (RGB) or 4 (RGBA, straight alpha) bytes per pixel, 8 bits per channel.
struct PixelView {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t row_stride = 0;
    int channels = 4;
    const std::uint8_t* data = nullptr;
};

struct DecodedImage {
    PixelView pixels;
    std::shared_ptr<const void> owner;  // keeps the pixel memory alive
};

// Dimensions as the file's header states them; a decoder may report 0 or a negative value.
struct ImageSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

class ImageDecoder {
  public:
    virtual ~ImageDecoder() = default;
    // Reads only as much of the file as the dimensions need. Failure: the cause.
    virtual Expected<ImageSize> read_size(const std::string& path) = 0;
    // Failure: the cause.
    virtual Expected<DecodedImage> decode(const std::string& path) = 0;
    // An image file's bytes in memory. An image of more than `max_pixels` fails before its
    // pixels take memory.
    virtual Expected<DecodedImage> decode_bytes(const std::uint8_t* data, std::size_t size,
                                                std::uint64_t max_pixels) = 0;
};

// Null until one is installed.
std::shared_ptr<ImageDecoder> image_decoder();
void set_image_decoder(std::shared_ptr<ImageDecoder> decoder);

}  // namespace parvel::platform
