// Turning image files into the clipboard bitmap with gdk-pixbuf.
#include "gtk_platform/pixbuf_decoder.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>

#include "clipboard/bitmap.hpp"
#include "platform/image_decoder.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;

void append_u32_be(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift);
}

void append_chunk(std::string& png, const std::string& type_and_data) {
    append_u32_be(png, static_cast<std::uint32_t>(type_and_data.size() - 4));
    png += type_and_data;
    append_u32_be(
        png, static_cast<std::uint32_t>(crc32(
                 0, reinterpret_cast<const Bytef*>(type_and_data.data()), type_and_data.size())));
}

// A PNG whose header states the size but whose pixel data breaks off at once: the size can be
// read, the pixels cannot.
std::string png_without_pixels(std::uint32_t width, std::uint32_t height) {
    std::string header = "IHDR";
    append_u32_be(header, width);
    append_u32_be(header, height);
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    append_chunk(png, header);
    append_chunk(png, std::string("IDAT\x78\x9c", 6));  // a deflate stream that stops there
    return png;
}

// Saves RGBA pixels (rows top to bottom) as a PNG.
void save_png(const fs::path& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < height; ++y) {
        std::copy_n(rgba.data() + y * width * 4, width * 4, pixels + y * stride);
    }
    GError* error = nullptr;
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr))
        << (error ? error->message : "");
    g_object_unref(pixbuf);
}

class PixbufBitmap : public ::testing::Test {
  protected:
    void SetUp() override { platform::set_image_decoder(std::make_shared<gtk::PixbufDecoder>()); }
    void TearDown() override { platform::set_image_decoder(nullptr); }
    test::TempDir dir;
};

TEST_F(PixbufBitmap, PngWithTransparencyBecomesABottomUpBitmapOverWhite) {
    // Top row: opaque red, transparent. Bottom row: opaque green, opaque blue.
    save_png(dir / "a.png", 2, 2, {255, 0, 0, 255, 9, 9, 9, 0, 0, 255, 0, 255, 0, 0, 255, 255});
    auto dib = image_file_to_dib(" " + (dir / "a.png").string() + " ");
    ASSERT_TRUE(dib) << dib.error();
    ASSERT_EQ(dib->size(), 40u + 2 * 8);
    EXPECT_EQ((*dib)[4], 2);
    EXPECT_EQ((*dib)[8], 2);
    EXPECT_EQ((*dib)[14], 24);
    EXPECT_EQ(Bytes(dib->begin() + 40, dib->end()),
              (Bytes{0, 255, 0, 255, 0, 0, 0, 0,  // green, blue (BGR), padding
                     0, 0, 255, 255, 255, 255, 0, 0}));
}

TEST_F(PixbufBitmap, SizeIsJudgedFromTheHeaderBeforeDecoding) {
    test::write_file(dir / "huge.png", png_without_pixels(8001, 5000));
    auto huge = image_file_to_dib((dir / "huge.png").string());
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error(), "图片过大,不建位图:8001x5000");

    // Within the limit the header passes, and only the missing pixel data stops the decoder.
    test::write_file(dir / "large.png", png_without_pixels(8000, 5000));
    auto large = image_file_to_dib((dir / "large.png").string());
    ASSERT_FALSE(large);
    EXPECT_TRUE(large.error().starts_with("图片解码失败(")) << large.error();
    EXPECT_TRUE(large.error().ends_with("):" + (dir / "large.png").string())) << large.error();
}

TEST_F(PixbufBitmap, MissingAndUnrecognisedFilesNameTheCauseAndThePath) {
    const std::string missing = (dir / "missing.png").string();
    auto gone = image_file_to_dib(missing);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "图片解码失败(No such file or directory (os error 2)):" + missing);

    test::write_file(dir / "notes.png", "just some text, not an image");
    auto text = image_file_to_dib((dir / "notes.png").string());
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), "图片解码失败(不是可识别的图片格式):" + (dir / "notes.png").string());
}

// An image file's bytes in memory: decoded as from a file, and refused before its pixels take
// memory when the header states more than the limit.
TEST(PixbufBytes, DecodesFromMemoryWithinThePixelLimit) {
    test::TempDir dir;
    const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 128};
    save_png(dir / "two.png", 2, 1, rgba);
    const std::string file = test::read_file(dir / "two.png");
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    gtk::PixbufDecoder decoder;

    auto decoded = decoder.decode_bytes(bytes.data(), bytes.size(), 2);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->pixels.width, 2u);
    EXPECT_EQ(decoded->pixels.height, 1u);
    EXPECT_EQ(std::vector<std::uint8_t>(decoded->pixels.data, decoded->pixels.data + 8), rgba);

    auto over = decoder.decode_bytes(bytes.data(), bytes.size(), 1);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "the image has more than 1 pixels");
    const std::string huge = png_without_pixels(100000, 100000);
    EXPECT_FALSE(decoder.decode_bytes(reinterpret_cast<const std::uint8_t*>(huge.data()), huge.size(), 1 << 20));
    const std::uint8_t garbage[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(decoder.decode_bytes(garbage, sizeof garbage, 1 << 20));
}

}  // namespace
}  // namespace parvel
