/*
 * Checks an image's size and buffer as it is built, so no Image exists with a zero side, more than
 * kMaxImagePixels pixels, or a buffer of the wrong length.
 */
#include "plugins/image/image.hpp"

#include <string>

#include "kit/error.hpp"

namespace parvel {

Image::Image(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {
    // Multiplied in 64 bits, so 65536 × 65536 cannot wrap before the limit check.
    const std::uint64_t pixels = std::uint64_t(width) * height;
    if (pixels == 0) fail("an image needs a width and a height");
    if (pixels > kMaxImagePixels) fail("the image has more than " + std::to_string(kMaxImagePixels) + " pixels");
    if (rgba_.size() != pixels * 4) {
        fail("expected " + std::to_string(pixels * 4) + " bytes of RGBA pixels for " + std::to_string(width) + "x" +
             std::to_string(height) + ", got " + std::to_string(rgba_.size()));
    }
}

}  // namespace parvel
