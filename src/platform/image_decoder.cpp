#include "platform/image_decoder.hpp"

#include <mutex>

namespace parvel::platform {
namespace {

std::mutex g_decoder_mutex;
std::shared_ptr<ImageDecoder> g_decoder;

}  // namespace

std::shared_ptr<ImageDecoder> image_decoder() {
    std::lock_guard lock(g_decoder_mutex);
    return g_decoder;
}

void set_image_decoder(std::shared_ptr<ImageDecoder> decoder) {
    std::lock_guard lock(g_decoder_mutex);
    g_decoder = std::move(decoder);
}

}  // namespace parvel::platform
