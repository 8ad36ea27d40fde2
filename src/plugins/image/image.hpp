#pragma once
// An image the page holds through the shell: straight-alpha RGBA pixels, 4 bytes each, rows top
// to bottom. Menus and tray icons show it; the page reads it back.
#include <cstdint>
#include <vector>

#include "shell/resource_table.hpp"

namespace parvel {

// At most this many pixels in one image (a 16384 × 16384 picture is over, 8192 × 8192 is not):
// 256 MiB of pixels.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t(8192) * 8192;

class Image final : public Resource {
public:
    static constexpr std::string_view kKind = "image";
    // Fails for a size of zero, too many pixels, or a buffer not width × height × 4 long.
    Image(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba);
    std::string_view kind_name() const override { return kKind; }

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }

private:
    std::uint32_t width_;
    std::uint32_t height_;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace parvel
