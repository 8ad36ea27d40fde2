/*
 * Makes temporary file names unique with a stamp of the process id and a strictly rising
 * nanosecond count. TempFile opens such a name exclusively and deletes the file on destruction
 * unless it has been kept. Callers must check write_all and close themselves, since close reports
 * errors through fail and write_all returns false.
 */
#include "platform/temp_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "kit/clock.hpp"
#include "kit/error.hpp"
#include "kit/os_error.hpp"

namespace parvel::platform {
namespace {

// Nanoseconds since 1970, strictly increasing across calls in this process.
std::int64_t unique_nanos() {
    static std::atomic<std::int64_t> last{0};
    std::int64_t now = process_clock().unix_nanos();
    std::int64_t prev = last.load();
    while (true) {
        // A clock reading not above the last stamp becomes last + 1: last 100, now 100 gives 101.
        // A failed compare-exchange reloads prev and the loop tries again.
        const std::int64_t next = now > prev ? now : prev + 1;
        if (last.compare_exchange_weak(prev, next)) return next;
    }
}

}  // namespace

std::string process_unique_stamp() {
    return std::to_string(::getpid()) + "-" + std::to_string(unique_nanos());
}

std::string temp_suffix() { return ".tmp-" + process_unique_stamp(); }

// Matches ".tmp-" anywhere in the name, not only as the suffix temp_suffix produces.
bool is_temp_file_name(std::string_view name) {
    return name.find(".tmp-") != std::string_view::npos;
}

TempFile TempFile::create(const std::filesystem::path& dir, std::string_view prefix,
                          std::string_view suffix, std::string_view action, int mode) {
    // O_EXCL never reuses an existing file; a name clash gets a fresh stamp, up to 17 attempts (0
    // through 16) before failing.
    for (int attempt = 0;; ++attempt) {
        std::string name(prefix);
        name += temp_suffix();
        name += suffix;
        auto path = dir / name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) return TempFile(std::move(path), fd);
        // Another process may have used the same name; a fresh stamp settles it.
        if (errno != EEXIST || attempt >= 16) fail(with_cause(action, last_os_error()));
    }
}

TempFile::TempFile(TempFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), keep_(other.keep_) {
    // The moved-from object is left with no descriptor and marked kept, so its destructor neither
    // closes nor unlinks anything.
    other.fd_ = -1;
    other.keep_ = true;
}

TempFile::~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!keep_ && !path_.empty()) ::unlink(path_.c_str());
}

void TempFile::close(std::string_view action) {
    if (fd_ < 0) return;
    const int rc = ::close(fd_);
    // The descriptor is dropped before the error check, so it is never closed twice; EINTR counts
    // as closed.
    fd_ = -1;
    if (rc != 0 && errno != EINTR) fail(with_cause(action, last_os_error()));
}

bool write_all(int fd, const void* data, size_t size) {
    auto p = static_cast<const char*>(data);
    // write may take only part of the buffer, so the loop advances past each partial write until
    // all bytes are written.
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace parvel::platform
