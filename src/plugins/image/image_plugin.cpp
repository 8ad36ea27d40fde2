/*
 * Makes Image resources for the image commands. Raw pixels are checked by the Image constructor,
 * while file bytes and paths go through the installed decoder and are repacked into tight RGBA.
 * Each image is added to the resource table under the calling window's label, together with its
 * byte size. The rgba and size commands look an image up by its rid for that same window.
 */
#include "plugins/image/image_plugin.hpp"

#include "platform/image_decoder.hpp"
#include "plugins/image/image.hpp"

namespace parvel {
namespace {

std::shared_ptr<platform::ImageDecoder> decoder() {
    auto installed = platform::image_decoder();
    if (!installed) fail("images cannot be decoded in this shell");
    return installed;
}

// Straight-alpha RGBA of any decoded layout; opaque where the file has no alpha.
std::vector<std::uint8_t> tight_rgba(const platform::PixelView& view) {
    // Drops any row padding: rows are read at row_stride but written at width × 4. For example, a
    // 2×1 three-channel picture with a stride of 8 gives 8 bytes. The first three channels are
    // copied in order.
    std::vector<std::uint8_t> rgba(std::size_t(view.width) * view.height * 4);
    std::uint8_t* out = rgba.data();
    for (std::uint32_t y = 0; y < view.height; ++y) {
        const std::uint8_t* row = view.data + y * view.row_stride;
        for (std::uint32_t x = 0; x < view.width; ++x, out += 4) {
            const std::uint8_t* pixel = row + std::size_t(x) * view.channels;
            out[0] = pixel[0];
            out[1] = pixel[1];
            out[2] = pixel[2];
            out[3] = view.channels == 4 ? pixel[3] : 255;
        }
    }
    return rgba;
}

Reply hold(PluginCall& call, std::shared_ptr<Image> image) {
    const std::size_t bytes = image->rgba().size();
    // Passes the pixel buffer's size with the image and replies with the value the table's add
    // returns.
    return Json(call.resources.add(call.shell, call.caller_label, std::move(image), bytes));
}

Reply hold_decoded(PluginCall& call, Expected<platform::DecodedImage> decoded) {
    if (!decoded) fail("cannot decode the image: " + decoded.error());
    const platform::PixelView& view = decoded->pixels;
    return hold(call, std::make_shared<Image>(view.width, view.height, tight_rgba(view)));
}

std::uint32_t dimension(PluginCall& call, std::string_view key) {
    const std::uint64_t value = call.args.unsigned_integer(key);
    // Each side alone is capped here, and the product is left to the Image constructor. For
    // example, 8192 × 8193 passes this check and fails there.
    if (value == 0 || value > kMaxImagePixels) fail("invalid image " + std::string(key));
    return static_cast<std::uint32_t>(value);
}

Reply from_pixels(PluginCall& call) {
    const std::uint32_t width = dimension(call, "width");
    const std::uint32_t height = dimension(call, "height");
    return hold(call, std::make_shared<Image>(width, height, call.args.bytes("rgba")));
}

Reply from_bytes(PluginCall& call) {
    const Bytes bytes = call.args.bytes("bytes");
    // No header is read first here, unlike from_path; the pixel limit goes to the decoder with the
    // bytes.
    return hold_decoded(call, decoder()->decode_bytes(bytes.data(), bytes.size(), kMaxImagePixels));
}

Reply from_path(PluginCall& call) {
    const std::string path = call.args.text("path");
    auto decode = decoder();
    // The header's size first: a huge picture is refused before its pixels are decoded.
    auto size = decode->read_size(path);
    if (!size) fail("cannot decode the image: " + size.error());
    // A size with a zero side skips this check and is left to the decoder and the Image
    // constructor.
    if (size->width > 0 && size->height > 0 &&
        std::uint64_t(size->width) * std::uint64_t(size->height) > kMaxImagePixels) {
        fail("the image has more than " + std::to_string(kMaxImagePixels) + " pixels");
    }
    return hold_decoded(call, decode->decode(path));
}

// Looks the image up by rid among those held for the calling window's label.
std::shared_ptr<Image> held(PluginCall& call) {
    return call.resources.get<Image>(call.caller_label, call.args.unsigned_integer("rid"));
}

}  // namespace

std::vector<PluginCommand> ImagePlugin::commands() {
    return {
        {"new", from_pixels},
        {"from_bytes", from_bytes},
        {"from_path", from_path},
        {"rgba", [](PluginCall& call) -> Reply { return Bytes(held(call)->rgba()); }},
        {"size",
         [](PluginCall& call) -> Reply {
             auto image = held(call);
             return Json{{"width", image->width()}, {"height", image->height()}};
         }},
    };
}

}  // namespace parvel
