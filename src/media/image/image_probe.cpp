/*
 * Reads an image's pixel size from the head of its file without decoding it. probe_image_size
 * reads at most kImageProbeBytes into a buffer and hands it to image_size_from_head. That function
 * picks a parser by the leading signature, and each parser reads fixed offsets through Head. The
 * first signature that matches decides the result: a "RIFF" file that is not WebP gives none and
 * is not tried as anything else.
 */
#include "media/image/image_probe.hpp"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <vector>

namespace parvel {
namespace {

constexpr size_t kFirstRead = 64 * 1024;

// A view over the bytes with big- and little-endian readers. Only starts checks bounds; at and the
// readers index directly, so each parser checks the size before reading.
class Head {
  public:
    explicit Head(std::span<const std::uint8_t> bytes) : b_(bytes) {}
    size_t size() const { return b_.size(); }
    std::uint8_t at(size_t i) const { return b_[i]; }
    bool starts(size_t at, std::string_view text) const {
        if (at + text.size() > b_.size()) return false;
        return std::equal(text.begin(), text.end(), b_.begin() + static_cast<std::ptrdiff_t>(at),
                          [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
    }
    // be32 at 16 over bytes 00 00 01 F4 gives 500.
    std::uint32_t be16(size_t i) const { return std::uint32_t{b_[i]} << 8 | b_[i + 1]; }
    std::uint32_t be32(size_t i) const { return be16(i) << 16 | be16(i + 2); }
    std::uint32_t le16(size_t i) const { return std::uint32_t{b_[i + 1]} << 8 | b_[i]; }
    std::uint32_t le24(size_t i) const { return std::uint32_t{b_[i + 2]} << 16 | le16(i); }
    std::uint32_t le32(size_t i) const { return std::uint32_t{b_[i + 3]} << 24 | le24(i); }

  private:
    std::span<const std::uint8_t> b_;
};

std::optional<ImageSize> png_size(const Head& h) {
    // The size check of 24 covers the IHDR width at bytes 16 to 19 and the height at bytes 20 to
    // 23.
    if (h.size() < 24 || !h.starts(12, "IHDR")) return std::nullopt;
    return ImageSize{h.be32(16), h.be32(20)};
}

bool is_start_of_frame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the markers up to the first start-of-frame, which holds the size.
std::optional<ImageSize> jpeg_size(const Head& h) {
    // Scanning starts after the two-byte start marker, which image_size_from_head has already
    // matched.
    size_t i = 2;
    while (true) {
        // Needing nine bytes from i keeps every read of a frame header in bounds: the width's
        // second byte lies at i+8.
        if (i + 9 > h.size() || h.at(i) != 0xFF) return std::nullopt;
        const std::uint8_t m = h.at(i + 1);
        // These markers carry no length field, so only the two marker bytes are skipped.
        if (m == 0x00 || (m >= 0xD0 && m <= 0xD9)) {
            i += 2;
            continue;
        }
        // Repeated 0xFF bytes are padding before a marker, so the scan moves one byte and reads
        // again.
        if (m == 0xFF) {
            ++i;
            continue;
        }
        // Reaching 0xDA before any frame header gives up, since the bytes after it are not walked.
        if (m == 0xDA) return std::nullopt;
        const std::uint32_t length = h.be16(i + 2);
        // A length below 2 would stop i from advancing past the segment and loop forever.
        if (length < 2) return std::nullopt;
        // In a frame segment the height sits at i+5 and the width at i+7, after the length and one
        // precision byte.
        if (is_start_of_frame(m)) return ImageSize{h.be16(i + 7), h.be16(i + 5)};
        // The length counts its own two bytes, so a segment with length 16 at i moves the scan to
        // i+18.
        i += 2 + length;
    }
}

std::optional<ImageSize> webp_size(const Head& h) {
    // Thirty bytes cover the furthest read of every branch, which is the VP8 height at bytes 28
    // and 29.
    if (h.size() < 30 || !h.starts(8, "WEBP")) return std::nullopt;
    if (h.starts(12, "VP8X")) {
        if ((h.at(20) & 0x02) != 0) return std::nullopt;  // animated
        // Sizes are stored minus one, so 24-bit fields holding 1919 and 1079 give 1920 by 1080.
        return ImageSize{1 + h.le24(24), 1 + h.le24(27)};
    }
    if (h.starts(12, "VP8L")) {
        if (h.at(20) != 0x2F) return std::nullopt;
        const std::uint32_t v = h.le32(21);
        // Two 14-bit fields minus one: low bits of 99 give a width of 100.
        return ImageSize{1 + (v & 0x3fff), 1 + ((v >> 14) & 0x3fff)};
    }
    if (h.starts(12, "VP8 ")) {
        if (h.at(23) != 0x9D || h.at(24) != 0x01 || h.at(25) != 0x2A) return std::nullopt;
        // Only the low 14 bits of each 16-bit field are taken as the size.
        return ImageSize{h.le16(26) & 0x3fff, h.le16(28) & 0x3fff};
    }
    return std::nullopt;
}

std::optional<ImageSize> bmp_size(const Head& h) {
    if (h.size() < 26) return std::nullopt;
    const auto width = static_cast<std::int32_t>(h.le32(18));
    const auto height = static_cast<std::int32_t>(h.le32(22));
    // A zero-width or negative-width image, or a zero height, gives none.
    if (width < 1 || height == 0) return std::nullopt;
    // A negative height marks a top-down bitmap.
    const std::uint32_t rows =
        height < 0 ? 0u - static_cast<std::uint32_t>(height) : static_cast<std::uint32_t>(height);
    return ImageSize{static_cast<std::uint32_t>(width), rows};
}

}  // namespace

std::optional<ImageSize> image_size_from_head(std::span<const std::uint8_t> bytes) {
    const Head h(bytes);
    if (h.starts(0, "\x89PNG\r\n\x1a\n")) return png_size(h);
    if (h.size() >= 2 && h.at(0) == 0xFF && h.at(1) == 0xD8) return jpeg_size(h);
    if (h.starts(0, "RIFF")) return webp_size(h);
    if (h.starts(0, "BM")) return bmp_size(h);
    return std::nullopt;
}

std::optional<ImageSize> probe_image_size(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> head;
    // Reads grow from kFirstRead by doubling up to kImageProbeBytes. For example, a 100 KiB file
    // is read as 64 KiB and then 36 KiB, with end-of-file ending the loop.
    size_t room = kFirstRead;
    while (head.size() < kImageProbeBytes) {
        const size_t before = head.size();
        head.resize(room);
        in.read(reinterpret_cast<char*>(head.data() + before),
                static_cast<std::streamsize>(room - before));
        // The buffer shrinks back to the bytes actually read, so a short read leaves no zero
        // padding for the parsers to see.
        head.resize(before + static_cast<size_t>(in.gcount()));
        // Only a hard stream error fails. A short read at end-of-file also sets failbit, but the
        // bytes read are kept and parsed.
        if (in.bad()) return std::nullopt;
        if (in.eof()) break;
        room = std::min(room * 2, kImageProbeBytes);
    }
    in.close();
    return image_size_from_head(head);
}

}  // namespace parvel
