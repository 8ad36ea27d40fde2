/*
 * Replaces a file's contents with the given bytes, creating it with mode 0600 if absent. Returns
 * the first error from writing or closing, or nothing on success.
 */
#include <fcntl.h>
#include <unistd.h>

#include "kit/os_error.hpp"
#include "platform/temp_file.hpp"
#include "platform/overwrite_file.hpp"

namespace parvel::platform {

std::optional<std::string> overwrite_file(const std::filesystem::path& path,
                                          std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return last_os_error();
    std::optional<std::string> cause;
    if (!write_all(fd, bytes.data(), bytes.size())) cause = last_os_error();
    if (::close(fd) != 0 && !cause) cause = last_os_error();
    return cause;
}

}  // namespace parvel::platform
