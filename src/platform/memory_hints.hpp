#pragma once
// Hints to the OS about how the process uses a stretch of its memory.
#include <cstddef>

namespace parvel::platform {

// Back the whole 2 MiB pages inside [data, data + size) with huge pages where the system allows
// it: a large buffer filled front to back then costs one fault per 2 MiB instead of per 4 KiB.
void prefer_huge_pages(void* data, std::size_t size);

}  // namespace parvel::platform
