#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/memory.hpp"

// Since Linux 6.1; older kernels refuse it, and the pages stay small.
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace parvel::platform {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// More than an allocator's header takes before the bytes it hands out.
constexpr std::size_t kAllocatorHeaderRoom = 4096;

}  // namespace

void prefer_huge_pages(void* data, std::size_t size) {
    if (size < kHugePage) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = at & ~(page - 1);
    const std::uintptr_t end = (at + size + page - 1) & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    // Each small page costs a fault of its own, which on some virtual machines takes as long as
    // clearing a huge page; making the first one whole at once costs about that.
    if (at % kHugePage < page && begin + kHugePage <= end) {
        ::madvise(reinterpret_cast<void*>(begin), kHugePage, MADV_COLLAPSE);
    }
}

std::size_t huge_page_capacity(std::size_t bytes) {
    if (bytes < kHugePage) return bytes;
    const std::size_t pages = (bytes + kAllocatorHeaderRoom + kHugePage - 1) / kHugePage;
    return pages * kHugePage - kAllocatorHeaderRoom;
}

}  // namespace parvel::platform
