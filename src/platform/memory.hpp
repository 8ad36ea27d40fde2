#pragma once
// Hints about how the process uses its memory.
#include <cstddef>

namespace parvel::platform {

// Asks that the 2 MiB pages a large buffer not yet written lies in be backed by huge pages where
// the system offers them: filled front to back, it then costs one fault per 2 MiB instead of per
// 4 KiB. A 2 MiB page that starts at the buffer's first page (where the allocator wrote its
// header, so a fault there already gave it small pages) is made a huge page at once. Best effort;
// does nothing for small buffers.
void prefer_huge_pages(void* data, std::size_t size);

// A capacity of at least `bytes` for a large buffer, rounded so that its allocation (the bytes
// and the allocator's header) is whole 2 MiB pages: the system places such a mapping on a 2 MiB
// boundary, so none of it is left to small pages at either end. Small sizes are left as they are.
std::size_t huge_page_capacity(std::size_t bytes);

}  // namespace parvel::platform
