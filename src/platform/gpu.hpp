#pragma once
// Whether the machine has a graphics processor that GL can draw with. Without one, GL is a
// software rasteriser.

namespace parvel::platform {

bool has_gpu_render_node();

}  // namespace parvel::platform
