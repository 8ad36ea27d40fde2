#pragma once
// Image decoding with gdk-pixbuf. Needs no display and is safe on worker threads.
#include "platform/image_decoder.hpp"

namespace parvel::gtk {

class PixbufDecoder : public platform::ImageDecoder {
  public:
    Expected<platform::ImageSize> read_size(const std::string& path) override;
    Expected<platform::DecodedImage> decode(const std::string& path) override;
    Expected<platform::DecodedImage> decode_bytes(const std::uint8_t* data, std::size_t size,
                                                  std::uint64_t max_pixels) override;
};

}  // namespace parvel::gtk
