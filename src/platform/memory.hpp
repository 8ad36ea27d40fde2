#pragma once
// Hints about how the process uses its memory.
#include <cstddef>

namespace parvel::platform {

// Asks that a large buffer, not yet written, be backed by huge pages where the system offers
// them: far fewer page faults while it fills. Best effort; does nothing for small buffers.
void prefer_huge_pages(void* data, size_t size);

}  // namespace parvel::platform
