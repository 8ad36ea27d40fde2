#pragma once
// A regular file's bytes mapped read-only, as large files are scanned without copying them.
//
// Another program may shorten the file while it is mapped. Touching a page past the new end
// would end the process with SIGBUS; instead such pages read as zeros and `truncated()` reports
// it, so the reader can refuse what it read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "kit/expected.hpp"

namespace parvel::platform {

class MappedFile {
  public:
    // Maps the file as large as it is when opened. Refuses, without blocking, anything that is
    // not a regular file (a folder, a FIFO, a device). Failures carry the OS cause.
    static Expected<MappedFile> open(const std::filesystem::path& path);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&&) = delete;
    ~MappedFile();

    std::string_view bytes() const { return {static_cast<const char*>(base_), size_}; }
    // The file became shorter than its mapping while it was read (what was read past its new
    // end is zeros).
    bool truncated() const;

  private:
    MappedFile(int fd, void* base, std::size_t size, int slot);
    int fd_ = -1;  // kept open to measure the file again
    void* base_ = nullptr;
    std::size_t size_ = 0;
    int slot_ = -1;  // the guard slot watching this mapping, -1 for an empty file
};

}  // namespace parvel::platform
