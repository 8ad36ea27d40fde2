#pragma once
// Dating files for tests of age rules.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace parvel::test {

// Sets the last-write time of `path` (not following a link).
inline void set_mtime(const std::filesystem::path& path,
                      std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto since = when.time_since_epoch();
    const auto secs = floor<seconds>(since);
    const timespec stamp{static_cast<time_t>(secs.count()),
                         static_cast<long>(duration_cast<nanoseconds>(since - secs).count())};
    const timespec times[2] = {stamp, stamp};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        throw std::runtime_error("cannot date " + path.string());
    }
}

}  // namespace parvel::test
