/*
 * Wraps a write-only descriptor for output files. create opens it, never following a final
 * symlink. write loops until every byte is taken, sync flushes to storage, and close or the
 * destructor releases it. Each error comes back as an optional message that is empty on success.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "kit/os_error.hpp"
#include "platform/output_file.hpp"

namespace parvel::platform {

Expected<OutputFile> OutputFile::create(const std::filesystem::path& path, Open how,
                                        unsigned mode) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    // Exclusive fails if the path already exists; otherwise an existing file is cut to zero
    // length.
    flags |= how == Open::Exclusive ? O_EXCL : O_TRUNC;
    const int fd = ::open(path.c_str(), flags, static_cast<mode_t>(mode));
    if (fd < 0) return Failure{last_os_error()};
    return OutputFile(fd);
}

OutputFile::OutputFile(OutputFile&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Partial writes advance the cursor; EINTR retries the same remainder.
IoError OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return os_error_text(EBADF);
    const std::uint8_t* at = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, at, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_os_error();
        }
        // A write that takes nothing would loop for ever.
        if (n == 0) return os_error_text(EIO);
        at += n;
        left -= static_cast<size_t>(n);
    }
    return std::nullopt;
}

IoError OutputFile::sync() {
    if (fd_ < 0) return os_error_text(EBADF);
    if (::fsync(fd_) != 0) return last_os_error();
    return std::nullopt;
}

IoError OutputFile::close() {
    // A second close does nothing and succeeds, since fd_ is cleared before any error is returned.
    if (fd_ < 0) return std::nullopt;
    const int rc = ::close(fd_);
    fd_ = -1;
    // After EINTR the descriptor is gone on Linux; nothing is lost that fsync would not report.
    if (rc != 0 && errno != EINTR) return last_os_error();
    return std::nullopt;
}

}  // namespace parvel::platform
