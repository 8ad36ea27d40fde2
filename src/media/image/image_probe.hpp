#pragma once
// The pixel size of an image read from the head of its file, for the formats whose header gives
// it cheaply (PNG, JPEG, WebP, BMP), so that small images need no thumbnail run.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace parvel {

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const ImageSize&) const = default;
};

// Bytes of the file's head that the probe examines at most.
inline constexpr size_t kImageProbeBytes = 256 * 1024;

// The size from the first kImageProbeBytes of the file; none when the file cannot be read, the
// format is another, or its header does not tell (an animated WebP, a JPEG frame header beyond
// the bytes read). Never fails.
std::optional<ImageSize> probe_image_size(const std::filesystem::path& path);

// The same for bytes already read from the start of a file.
std::optional<ImageSize> image_size_from_head(std::span<const std::uint8_t> head);

}  // namespace parvel
