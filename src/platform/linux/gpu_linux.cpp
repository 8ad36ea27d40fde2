#include "platform/gpu.hpp"

#include <filesystem>
#include <system_error>

namespace parvel::platform {

// A DRM render node (/dev/dri/renderD128, ...) is what GL drivers draw through.
bool has_gpu_render_node() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

}  // namespace parvel::platform
