#pragma once
// Copying a file's bytes by the file system (no round trip through a buffer where the kernel
// can do it).
#include <cstdint>
#include <filesystem>

#include "kit/expected.hpp"

namespace parvel::platform {

// Copies the content of the regular file at `source` to the end of the open file `dest_fd`;
// answers the number of bytes copied. Anything that is not a regular file is refused, so that
// a FIFO or a device cannot hold the copy forever.
Expected<std::uint64_t> copy_file_contents(const std::filesystem::path& source, int dest_fd);

}  // namespace parvel::platform
