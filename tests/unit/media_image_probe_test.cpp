/*
 * Checks image_size_from_head and probe_image_size by building minimal PNG, JPEG, WebP and BMP
 * headers byte by byte and comparing the reported width and height with the values written. The
 * put_* helpers append big- or little-endian integers to a std::string used as a byte buffer. The
 * format builders compose those helpers so that each table case can change one field, such as a
 * chunk name, marker, signature or the sign of a height, or cut the buffer short. The file-based
 * tests then check the probe's read window, missing paths, and agreement with pictures written by
 * real encoders.
 */
#include "media/image/image_probe.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/media_samples.hpp"

namespace parvel {

// Lets gtest print an ImageSize as "WxH" in failure messages instead of as raw bytes.
void PrintTo(const ImageSize& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

namespace {

using Head = std::string;

void put_be16(Head& h, std::uint32_t v) {
    h += static_cast<char>(v >> 8);
    h += static_cast<char>(v);
}
// Writes the high half and then the low half, so 13 becomes the bytes 00 00 00 0D.
void put_be32(Head& h, std::uint32_t v) {
    put_be16(h, v >> 16);
    put_be16(h, v & 0xffff);
}
// Byte i is v shifted right by 8*i and truncated to a char, so with bytes = 3 only the low 24 bits
// are written: 1999 (0x7CF) becomes CF 07 00.
void put_le(Head& h, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) h += static_cast<char>(v >> (8 * i));
}

// Lays out the signature (offsets 0–7), a chunk length of 13 (8–11), the chunk type (12–15), the
// width (16–19) and the height (20–23), then 5 zero bytes, for 29 bytes in all. Taking substr(0,
// 23) therefore drops the last byte of the height.
Head png(std::uint32_t w, std::uint32_t h, const char* chunk = "IHDR") {
    Head out("\x89PNG\r\n\x1a\n", 8);
    put_be32(out, 13);
    out += chunk;
    put_be32(out, w);
    put_be32(out, h);
    out += std::string(5, '\0');
    return out;
}

// The length field counts its own two bytes plus the body, so a 14-byte body gets a length of 16.
Head segment(std::uint8_t marker, const Head& body) {
    Head out = "\xFF";
    out += static_cast<char>(marker);
    put_be16(out, static_cast<std::uint32_t>(body.size() + 2));
    return out + body;
}

// A precision byte of 8, then the height before the width as the frame header orders them, then 10
// filler bytes standing in for the component fields.
Head sof_body(std::uint32_t w, std::uint32_t h) {
    Head b(1, '\x08');
    put_be16(b, h);
    put_be16(b, w);
    return b + std::string(10, '\x01');
}

// Start-of-image marker, then the caller's segments, then the frame segment last, so the probe
// must step over everything in between to reach the size.
Head jpeg(const Head& between, std::uint8_t sof = 0xC0, std::uint32_t w = 4000,
          std::uint32_t h = 3000) {
    return Head("\xFF\xD8", 2) + between + segment(sof, sof_body(w, h));
}

// The RIFF size is always 100 whatever the content. A single chunk follows with its tag and
// little-endian payload size, and then 16 zero bytes of padding. For vp8(), the 12-byte file
// header, the 8-byte chunk header, the 10-byte payload and the padding make 46 bytes, so substr(0,
// 29) loses the last byte of the height.
Head riff(const char* tag, const Head& payload) {
    Head out = "RIFF";
    put_le(out, 100, 4);
    out += "WEBP";
    out += tag;
    put_le(out, static_cast<std::uint32_t>(payload.size()), 4);
    return out + payload + std::string(16, '\0');
}

// Flags byte, three reserved zero bytes, then width-1 and height-1 as 24-bit values. The table
// gives a size for flags 0x10 and none for 0x12.
Head vp8x(std::uint8_t flags, std::uint32_t w, std::uint32_t h) {
    Head p(1, static_cast<char>(flags));
    p += std::string(3, '\0');
    put_le(p, w - 1, 3);
    put_le(p, h - 1, 3);
    return riff("VP8X", p);
}

// Width-1 sits in the low 14 bits and height-1 in the 14 bits above them, in one little-endian
// word after the signature byte. For 1024 by 700 that is 1023 | 699 << 14.
Head vp8l(std::uint32_t w, std::uint32_t h, char signature = '\x2F') {
    Head p(1, signature);
    put_le(p, (w - 1) | (h - 1) << 14, 4);
    return riff("VP8L", p);
}

// Three zero bytes ahead of the start code, then the width and height as 16-bit little-endian
// values.
Head vp8(std::uint32_t w, std::uint32_t h, const char* start_code = "\x9D\x01\x2A") {
    Head p(3, '\0');
    p += start_code;
    put_le(p, w, 2);
    put_le(p, h, 2);
    return riff("VP8 ", p);
}

// Sixteen zero bytes put the signed 32-bit width at offset 18 and the height at 22. A negative
// height is read as its magnitude, so 200 by -300 gives 200 by 300.
Head bmp(std::int32_t w, std::int32_t h) {
    Head out = "BM";
    out += std::string(16, '\0');
    put_le(out, static_cast<std::uint32_t>(w), 4);
    put_le(out, static_cast<std::uint32_t>(h), 4);
    return out + std::string(28, '\0');
}

// Views the string's storage as unsigned bytes without copying, which is the form
// image_size_from_head takes.
std::optional<ImageSize> size_of(const Head& head) {
    return image_size_from_head({reinterpret_cast<const std::uint8_t*>(head.data()), head.size()});
}

TEST(ImageProbe, ReadsTheSizeFromEachHeader) {
    // A JFIF application segment placed ahead of the frame, so every JPEG case has at least one
    // segment to skip.
    const Head app0 = segment(0xE0, Head("JFIF") + std::string(10, '\0'));
    // Marker 0xC4 lies among the C0–CF frame markers but carries no size, so the probe must pass
    // over it to the real frame.
    const Head dht = segment(0xC4, std::string(20, '\x03'));
    struct Case {
        const char* name;
        Head head;
        std::optional<ImageSize> size;
    } cases[] = {
        {"png", png(400, 300), ImageSize{400, 300}},
        {"png declaring 0 by 0", png(0, 0), ImageSize{0, 0}},
        {"png without IHDR first", png(400, 300, "tEXt"), std::nullopt},
        {"png cut before the size", png(400, 300).substr(0, 23), std::nullopt},
        {"jpeg baseline", jpeg(app0), ImageSize{4000, 3000}},
        {"jpeg progressive", jpeg(app0, 0xC2, 513, 10), ImageSize{513, 10}},
        {"jpeg huffman table is no frame", jpeg(app0 + dht), ImageSize{4000, 3000}},
        {"jpeg fill bytes and restart markers", jpeg(Head("\xFF\xFF\xFF\xD0", 4) + app0),
         ImageSize{4000, 3000}},
        {"jpeg scan before any frame", jpeg(app0 + segment(0xDA, "xx")), std::nullopt},
        {"jpeg length below 2", jpeg(Head("\xFF\xE1\x00\x01", 4) + app0), std::nullopt},
        {"jpeg junk between markers", jpeg(app0 + "junk"), std::nullopt},
        {"jpeg cut inside the frame header", jpeg(app0).substr(0, 2 + app0.size() + 8),
         std::nullopt},
        {"webp extended", vp8x(0x10, 2000, 1000), ImageSize{2000, 1000}},
        {"webp animated", vp8x(0x12, 2000, 1000), std::nullopt},
        {"webp lossless", vp8l(1024, 700), ImageSize{1024, 700}},
        {"webp lossless bad signature", vp8l(1024, 700, '\x2E'), std::nullopt},
        {"webp lossy", vp8(640, 480), ImageSize{640, 480}},
        {"webp lossy bad start code", vp8(640, 480, "\x9D\x01\x2B"), std::nullopt},
        {"webp other chunk", riff("ALPH", std::string(20, '\0')), std::nullopt},
        {"riff too short", vp8(640, 480).substr(0, 29), std::nullopt},
        {"bmp", bmp(800, 600), ImageSize{800, 600}},
        {"bmp top-down", bmp(200, -300), ImageSize{200, 300}},
        {"bmp zero width", bmp(0, 300), std::nullopt},
        {"bmp zero height", bmp(200, 0), std::nullopt},
        {"gif", Head("GIF89a\x10\x00\x10\x00", 10) + std::string(30, '\0'), std::nullopt},
        {"one byte", Head(1, '\xFF'), std::nullopt},
        {"nothing", Head(), std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the failing case, since all the cases share one EXPECT_EQ.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(size_of(c.head), c.size);
    }
}

// Checks that probe_image_size reads only a bounded head of the file, and that it returns nothing
// for unreadable paths.
TEST(ImageProbe, LooksNoFurtherThan256KiB) {
    test::TempDir dir;
    // Comment segments push the frame header past the probe's window.
    Head comments;
    while (comments.size() < kImageProbeBytes) comments += segment(0xFE, std::string(65000, 'c'));
    test::write_file(dir / "far.jpg", jpeg(comments));
    EXPECT_EQ(probe_image_size(dir / "far.jpg"), std::nullopt);

    Head near_edge;
    // Stopping while at least 70000 bytes remain keeps the whole frame segment inside the window,
    // just short of its edge.
    while (near_edge.size() + 70000 < kImageProbeBytes)
        near_edge += segment(0xFE, std::string(65000, 'c'));
    test::write_file(dir / "near.jpg", jpeg(near_edge));
    EXPECT_EQ(probe_image_size(dir / "near.jpg"), (ImageSize{4000, 3000}));

    // A path that does not exist and a directory both read as no size rather than failing.
    EXPECT_EQ(probe_image_size(dir / "missing.png"), std::nullopt);
    EXPECT_EQ(probe_image_size(dir.path()), std::nullopt);
}

TEST(ImageProbe, AgreesWithWhatTheEncodersWrite) {
    test::TempDir dir;
    for (const char* name : {"p.png", "p.jpg", "p.bmp"}) {
        SCOPED_TRACE(name);
        // make_picture writes each format through an encoder, so the probe is checked against
        // headers this file did not build.
        EXPECT_EQ(probe_image_size(test::make_picture(dir / name, 123, 45)), (ImageSize{123, 45}));
    }
}

}  // namespace
}  // namespace parvel
