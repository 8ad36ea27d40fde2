/*
 * Holds the process-wide image decoder that set_image_decoder installs and image_decoder hands
 * out.
 */
#include "platform/image_decoder.hpp"

#include "kit/installed_service.hpp"

namespace parvel::platform {
namespace {

InstalledService<ImageDecoder> g_decoder;

}  // namespace

std::shared_ptr<ImageDecoder> image_decoder() { return g_decoder.get(); }

void set_image_decoder(std::shared_ptr<ImageDecoder> decoder) { g_decoder.install(std::move(decoder)); }

}  // namespace parvel::platform
