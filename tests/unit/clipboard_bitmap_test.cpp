// The bitmap of a copied image: layout, limits and the steps before decoding.
#include <gtest/gtest.h>

#include "clipboard_fixture.hpp"
#include "clipboard/bitmap.hpp"

namespace parvel {
namespace {

std::uint32_t u32_at(const Bytes& b, std::size_t at) {
    // The top byte is widened before the shift by 24, because after promotion to int, 255 << 24
    // would overflow a signed int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

Bytes dib_of_rgba(std::uint32_t width, std::uint32_t height,
                  const std::vector<std::uint8_t>& rgba) {
    // Packs RGBA tightly: the stride is width times 4, computed in size_t, with 4 bytes per pixel.
    return dib_of_pixels({width, height, std::size_t{width} * 4, 4, rgba.data()});
}

TEST(Bitmap, StrideRoundsThreeBytesPerPixelUpToFour) {
    const std::pair<std::uint32_t, std::size_t> cases[] = {
        {1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}};
    for (auto [width, stride] : cases) EXPECT_EQ(dib_stride(width), stride) << "width " << width;
}

TEST(Bitmap, OnePixelGivesTheHeaderAndOnePaddedRow) {
    const Bytes dib = dib_of_rgba(1, 1, {10, 20, 30, 255});
    // 44 bytes: a 40-byte header plus one row of 3 pixel bytes padded to 4.
    ASSERT_EQ(dib.size(), 44u);
    const Bytes header = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                          0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(dib.begin(), dib.begin() + 40), header);
    EXPECT_EQ(Bytes(dib.begin() + 40, dib.end()), (Bytes{30, 20, 10, 0})) << "BGR, then padding";
}

TEST(Bitmap, RowsAreStoredBottomUpAndTransparencyLiesOverWhite) {
    // Top row: opaque red, fully transparent black. Bottom row: half-transparent blue, opaque
    // green.
    const Bytes dib = dib_of_rgba(2, 2,
                                  {255, 0, 0, 255, 0, 0, 0, 0,  //
                                   0, 0, 255, 128, 0, 255, 0, 255});
    // Each row of two pixels is 6 bytes padded to 8, after the 40-byte header.
    ASSERT_EQ(dib.size(), 40u + 2 * 8);
    // The height at offset 8 is stored as positive 2, and the first row after the header is the
    // image's bottom row.
    EXPECT_EQ(u32_at(dib, 8), 2u);
    const Bytes bottom_row(dib.begin() + 40, dib.begin() + 48);
    const Bytes top_row(dib.begin() + 48, dib.end());
    // Each pixel is laid over white by its alpha. Half-transparent blue has alpha 128, so red and
    // green become 255*(255-128)/255 = 127 and blue stays 255, stored BGR as 255,127,127. Fully
    // transparent black becomes white, 255,255,255.
    EXPECT_EQ(bottom_row, (Bytes{255, 127, 127, 0, 255, 0, 0, 0}));
    EXPECT_EQ(top_row, (Bytes{0, 0, 255, 255, 255, 255, 0, 0}));
}

TEST(Bitmap, RgbRowsWithTheirOwnStrideAreRead) {
    const std::vector<std::uint8_t> rgb = {1, 2, 3, 9, 9, 9, 9, 9,  // row stride 8, one pixel
                                           4, 5, 6};
    // The view is one pixel wide and two rows high, with a row stride of 8 and 3 channels. Each
    // row's bytes past its pixel are skipped, and the rows are written bottom-up, so 4,5,6 comes
    // first, as BGR.
    const Bytes dib = dib_of_pixels({1, 2, 8, 3, rgb.data()});
    EXPECT_EQ(Bytes(dib.begin() + 40, dib.end()), (Bytes{6, 5, 4, 0, 3, 2, 1, 0}));
}

TEST(Bitmap, SizeLimits) {
    struct Case {
        std::int64_t width, height;
        const char* error;  // null when accepted
    };
    const Case cases[] = {
        {8000, 5000, nullptr},
        {40'000'000, 1, nullptr},
        {8001, 5000, "图片过大,不建位图:8001x5000"},
        {40'000'001, 1, "图片过大,不建位图:40000001x1"},
        {0, 10, "图片尺寸为 0:0x10"},
        {10, 0, "图片尺寸为 0:10x0"},
        {-1, 10, "读图片尺寸失败"},
        {4'000'000'000, 4'000'000'000, "图片过大,不建位图:4000000000x4000000000"},
    };
    for (const auto& c : cases) {
        const auto fits = check_bitmap_size(c.width, c.height);
        if (c.error == nullptr) {
            EXPECT_TRUE(fits) << c.width << "x" << c.height;
        } else {
            ASSERT_FALSE(fits) << c.width << "x" << c.height;
            EXPECT_EQ(fits.error(), c.error);
        }
    }
}

class ImageFileToDib : public test::ClipboardTest {};

TEST_F(ImageFileToDib, BlankPathFailsBeforeTheDecoderIsAsked) {
    // The path is trimmed first, so whitespace alone fails before read_size is ever called.
    auto dib = image_file_to_dib(" \t ");
    ASSERT_FALSE(dib);
    EXPECT_EQ(dib.error(), "图片路径为空");
    EXPECT_EQ(decoder->size_reads(), 0);
}

TEST_F(ImageFileToDib, OversizedImageIsRefusedFromItsHeaderWithoutDecoding) {
    // A registered size with no pixels: refusal must come from read_size alone.
    decoder->add("/img/huge.png", {8001, 5000, {}});
    // The surrounding spaces are trimmed before the lookup, or the path would not match.
    auto dib = image_file_to_dib(" /img/huge.png ");
    ASSERT_FALSE(dib);
    EXPECT_EQ(dib.error(), "图片过大,不建位图:8001x5000");
    EXPECT_EQ(decoder->decodes(), 0);
}

TEST_F(ImageFileToDib, DecoderFailureNamesTheCauseAndTheTrimmedPath) {
    // The path is not registered, so the decoder returns "not an image", and the message carries
    // that cause and the trimmed path.
    auto dib = image_file_to_dib("  /img/missing.png");
    ASSERT_FALSE(dib);
    EXPECT_EQ(dib.error(), "图片解码失败(not an image):/img/missing.png");
}

TEST_F(ImageFileToDib, DecodedPixelsBecomeTheBitmap) {
    decoder->add("/img/a.png", {1, 1, {0, 0, 0, 0}});
    auto dib = image_file_to_dib("/img/a.png");
    ASSERT_TRUE(dib) << dib.error();
    // A fully transparent pixel laid over white gives 255,255,255 and one padding byte.
    EXPECT_EQ(Bytes(dib->begin() + 40, dib->end()), (Bytes{255, 255, 255, 0}));
}

TEST(ImageFileToDibWithoutDecoder, FailsWithAMessage) {
    // This test uses no fixture and clears the global decoder itself, so image_file_to_dib finds
    // none.
    platform::set_image_decoder(nullptr);
    auto dib = image_file_to_dib("/img/a.png");
    ASSERT_FALSE(dib);
    EXPECT_EQ(dib.error(), "没有可用的图片解码器");
}

}  // namespace
}  // namespace parvel
