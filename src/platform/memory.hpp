#pragma once
// Hints about how the process uses its memory.
#include <cstddef>

namespace parvel::platform {

// Asks that the whole 2 MiB pages inside [data, data + size) of a large buffer, not yet written,
// be backed by huge pages where the system offers them: filled front to back, it then costs one
// fault per 2 MiB instead of per 4 KiB. Best effort; does nothing for small buffers.
void prefer_huge_pages(void* data, std::size_t size);

}  // namespace parvel::platform
