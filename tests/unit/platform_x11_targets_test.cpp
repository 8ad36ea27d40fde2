// How clipboard formats are offered as X11 targets and read back from other programs' targets.
#include <gtest/gtest.h>

#include "clipboard/bitmap.hpp"
#include "platform/clipboard_blocks.hpp"
#include "platform/linux/x11_targets.hpp"

namespace parvel::platform::x11 {
namespace {

// These helpers turn clipboard byte blocks into strings and back, and a target list into its
// names, for comparison.
std::string text_of(const ClipboardBytes& b) {
    return std::string(b.begin(), b.end());
}
ClipboardBytes bytes_of(std::string_view s) {
    return ClipboardBytes(s.begin(), s.end());
}

std::vector<std::string> names_of(const std::vector<Target>& targets) {
    std::vector<std::string> names;
    for (const auto& t : targets) names.push_back(t.name);
    return names;
}

TEST(X11Targets, FileDropIsOfferedAsUriListAndGnomeCopiedFiles) {
    const auto block = dropfiles_block({u"/data/stage/My Photo (2).jpg", u"/d/\u6587.txt"});
    // Each path becomes a percent-encoded file URI: a space as %20, parentheses as %28 and %29,
    // and the non-ASCII character as its UTF-8 bytes. The uri-list target ends every line with
    // CRLF; the GNOME target starts with the copy action, joins lines with bare LF and has no
    // trailing newline.
    const auto targets = served_targets(kFormatFileDrop, std::nullopt, block);
    ASSERT_EQ(names_of(targets),
              (std::vector<std::string>{"text/uri-list", "x-special/gnome-copied-files"}));
    EXPECT_EQ(text_of(targets[0].data),
              "file:///data/stage/My%20Photo%20%282%29.jpg\r\nfile:///d/%E6%96%87.txt\r\n");
    EXPECT_EQ(text_of(targets[1].data),
              "copy\nfile:///data/stage/My%20Photo%20%282%29.jpg\nfile:///d/%E6%96%87.txt");
}

TEST(X11Targets, PathsThatAreNotAbsoluteCannotBecomeFileUris) {
    EXPECT_EQ(file_uri("C:\\x"), std::nullopt);
    EXPECT_EQ(file_uri("rel/a"), std::nullopt);
    // A block whose only path is not absolute yields no targets at all; in a mixed block, only the
    // absolute path is kept.
    EXPECT_TRUE(served_targets(kFormatFileDrop, std::nullopt, dropfiles_block({u"C:\\x"})).empty());
    const auto mixed =
        served_targets(kFormatFileDrop, std::nullopt, dropfiles_block({u"a", u"/b"}));
    ASSERT_FALSE(mixed.empty());
    EXPECT_EQ(text_of(mixed[0].data), "file:///b\r\n");
}

TEST(X11Targets, RegisteredFormatIsATargetOfItsOwnNameWithTheSameBytes) {
    const auto targets =
        served_targets(0xc000, "com.norvane.parvel2-nodes-v1", bytes_of("{\"a\":1}"));
    ASSERT_EQ(names_of(targets), std::vector<std::string>{"com.norvane.parvel2-nodes-v1"});
    EXPECT_EQ(text_of(targets[0].data), "{\"a\":1}");
    // With no name given for the id, nothing is served.
    EXPECT_TRUE(served_targets(0xc001, std::nullopt, bytes_of("x")).empty()) << "unknown id";
}

TEST(X11Targets, TextIsOfferedAsUtf8) {
    const auto targets =
        served_targets(kFormatUnicodeText, std::nullopt, unicode_text_block(u"h\u00e9 \U0001F600"));
    ASSERT_EQ(names_of(targets),
              (std::vector<std::string>{"UTF8_STRING", "text/plain;charset=utf-8"}));
    EXPECT_EQ(text_of(targets[0].data), "h\u00e9 \U0001F600");
}

TEST(X11Targets, BitmapIsOfferedAsABmpFile) {
    const std::vector<std::uint8_t> rgba = {1, 2, 3, 255, 4, 5, 6, 255};
    // A 2 by 1 image of 4-byte pixels gives 8 pixel bytes after a 40-byte header, 48 bytes of DIB
    // in all.
    const auto dib = dib_of_pixels({2, 1, 8, 4, rgba.data()});
    const auto targets = served_targets(kFormatDib, std::nullopt, dib);
    ASSERT_EQ(names_of(targets), std::vector<std::string>{"image/bmp"});
    const auto& bmp = targets[0].data;
    ASSERT_EQ(bmp.size(), 14 + dib.size());
    // The 14-byte file header holds BM, the total size 62 (14 + 48) little-endian, four reserved
    // zero bytes, and the pixel offset 54 (14 + 40, as no palette or masks follow).
    const ClipboardBytes file_header = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
    EXPECT_EQ(ClipboardBytes(bmp.begin(), bmp.begin() + 14), file_header);
    EXPECT_EQ(ClipboardBytes(bmp.begin() + 14, bmp.end()), dib);
    // Reading the target back strips the file header and gives the same DIB.
    EXPECT_EQ(block_from_target(kFormatDib, "image/bmp", bmp), dib);
}

TEST(X11Targets, BitmapFileOffsetCountsAPaletteOrBitMasks) {
    auto pixel_offset = [](const ClipboardBytes& dib) {
        const auto bmp = bmp_file_of_dib(dib);
        // Bytes 10 to 13 of the file hold the pixel offset, little-endian; -1 means that no file
        // was produced.
        return bmp ? (*bmp)[10] | (*bmp)[11] << 8 | (*bmp)[12] << 16 | (*bmp)[13] << 24 : -1;
    };
    ClipboardBytes header(40 + 1100, 0);  // room for the largest palette
    // Within the 40-byte header, offset 0 holds its size, offset 14 the bit count, 16 the
    // compression and 32 the number of colours used.
    header[0] = 40;
    header[14] = 8;  // 8 bits per pixel and no colour count: a full 256-entry palette
    // 256 palette entries of 4 bytes each put the pixels 1024 bytes after the header.
    EXPECT_EQ(pixel_offset(header), 14 + 40 + 1024);
    header[32] = 16;  // 16 colours used
    // 16 entries of 4 bytes each take 64 bytes.
    EXPECT_EQ(pixel_offset(header), 14 + 40 + 64);
    header[32] = 0;
    header[14] = 32;
    header[16] = 3;  // BI_BITFIELDS: three masks follow the header
    // Three 4-byte masks add 12 bytes.
    EXPECT_EQ(pixel_offset(header), 14 + 40 + 12);
    EXPECT_EQ(pixel_offset(ClipboardBytes(20, 0)), -1) << "too short for a header";
    header.resize(40);
    header[14] = 8;
    header[16] = 0;
    EXPECT_EQ(pixel_offset(header), -1) << "palette cut off";
}

TEST(X11Targets, UriListsFromOtherProgramsBecomeLocalPaths) {
    const std::string list =
        "# a comment\r\n"
        "file:///tmp/a%20b.txt\r\n"
        "https://example.com/x.png\r\n"
        "file://localhost/srv/%E6%96%87.txt\r\n"
        "file://otherhost/share/c.txt\r\n"
        "FILE:/single/slash\n"
        "file:///nul%00byte\r\n"
        "\r\n"
        "file:///percent%zz%2\r\n";
    // These are kept: the plain file URI, localhost as host, and an upper-case scheme with a
    // single slash. These are dropped: the comment, the https URI, another host, the URI that
    // decodes to a NUL byte and the blank line. Malformed escapes (%zz and a trailing %2) stay as
    // literal text.
    EXPECT_EQ(file_paths_of_uri_lines(list),
              (std::vector<std::string>{"/tmp/a b.txt", "/srv/\u6587.txt", "/single/slash",
                                        "/percent%zz%2"}));
    // The GNOME format's leading copy line is not a URI and is skipped.
    EXPECT_EQ(file_paths_of_uri_lines("copy\nfile:///a\nfile:///b"),
              (std::vector<std::string>{"/a", "/b"}));
}

TEST(X11Targets, ReadTargetsBecomeTheFormatsBlocks) {
    EXPECT_EQ(requested_targets(kFormatFileDrop, std::nullopt),
              (std::vector<std::string>{"text/uri-list", "x-special/gnome-copied-files"}));
    EXPECT_EQ(requested_targets(0xc000, "com.x"), std::vector<std::string>{"com.x"});

    const auto drop = block_from_target(kFormatFileDrop, "text/uri-list",
                                        bytes_of("file:///a%20b\r\nfile:///%FF\r\n"));
    ASSERT_TRUE(drop);
    EXPECT_EQ(dropfiles_paths(*drop), (std::vector<std::u16string>{u"/a b", u"/\uFFFD"}))
        << "bytes that are not UTF-8 come back as U+FFFD";
    // A list with no usable file path gives no block at all.
    EXPECT_EQ(block_from_target(kFormatFileDrop, "text/uri-list", bytes_of("http://x/\r\n")),
              std::nullopt);
    EXPECT_EQ(block_from_target(0xc000, "com.x", bytes_of("")), ClipboardBytes{})
        << "an empty block stays empty, for the reader to skip";
    // UTF8_STRING bytes are converted into the UTF-16 text block.
    EXPECT_EQ(block_from_target(kFormatUnicodeText, "UTF8_STRING", bytes_of("h\u00e9")),
              unicode_text_block(u"h\u00e9"));
}

// Other programs' text: UTF-8 targets first, those the X library decodes next, and text/plain
// (no character set named) last, taken as UTF-8 when it is that.
TEST(X11Targets, TextIsReadFromWhicheverTextTargetIsOffered) {
    EXPECT_EQ(requested_targets(kFormatUnicodeText, std::nullopt),
              (std::vector<std::string>{"UTF8_STRING", "text/plain;charset=utf-8", "COMPOUND_TEXT",
                                        "TEXT", "STRING", "text/plain"}));
    // is_encoded_text_target marks the targets whose bytes arrive already decoded by the X
    // library.
    for (const char* decoded : {"COMPOUND_TEXT", "TEXT", "STRING"})
        EXPECT_TRUE(is_encoded_text_target(decoded)) << decoded;
    for (const char* raw : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"})
        EXPECT_FALSE(is_encoded_text_target(raw)) << raw;

    struct Case {
        const char* target;
        std::string delivered;
        std::u16string text;
    };
    // text/plain that is valid UTF-8 is read as UTF-8. When it is not, each byte becomes the code
    // point of the same value, so 0xE9 gives é and 0xFF gives ÿ. UTF8_STRING has no such fallback,
    // and its invalid byte becomes U+FFFD.
    const Case cases[] = {
        {"text/plain", "\xE6\x96\x87\xE5\xAD\x97", u"\u6587\u5B57"},
        {"text/plain", "caf\xE9 \xFF", u"caf\u00E9 \u00FF"},
        {"UTF8_STRING", "caf\xE9", u"caf\uFFFD"},
        {"STRING", "caf\xC3\xA9", u"caf\u00E9"},  // decoded to UTF-8 before it arrives
    };
    for (const auto& c : cases) {
        EXPECT_EQ(block_from_target(kFormatUnicodeText, c.target, bytes_of(c.delivered)),
                  unicode_text_block(c.text))
            << c.target << " " << c.delivered;
    }
}

}  // namespace
}  // namespace parvel::platform::x11
