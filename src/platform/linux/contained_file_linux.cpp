/*
 * Opens a file for reading only when it lies inside a root folder. It checks both the requested
 * path, lexically, and where the opened descriptor really points, then wraps the descriptor in a
 * move-only owner that closes it. is_within does the component comparison for both checks.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "kit/os_error.hpp"
#include "platform/contained_file.hpp"

namespace parvel::platform {
namespace fs = std::filesystem;

// Closes the descriptor held so far before taking over the other's; the self check keeps a
// self-move from closing its own file.
ContainedFile& ContainedFile::operator=(ContainedFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        size_ = other.size_;
        fd_ = other.release();
    }
    return *this;
}

ContainedFile::~ContainedFile() {
    if (fd_ >= 0) ::close(fd_);
}

int ContainedFile::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

// Compares whole components, so /a/bc is not within /a/b. Only root's components are walked, so
// any deeper path matches.
bool is_within(const fs::path& root, const fs::path& path) {
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // the empty name a trailing "/" leaves
        if (p == path.end() || *r != *p) return false;
    }
    return true;
}

std::variant<ContainedFile, ContainmentError> open_contained_file(const fs::path& root, const fs::path& requested) {
    using Kind = ContainmentError::Kind;
    // The lexical check rejects a path that climbs out through ".." before anything on disk is
    // touched.
    if (!requested.is_absolute() || !is_within(root.lexically_normal(), requested.lexically_normal())) {
        return ContainmentError{Kind::Outside, "outside the folder"};
    }
    std::error_code ec;
    // The root is made canonical because the /proc link target below is fully resolved and must be
    // compared with a resolved root.
    const fs::path real_root = fs::canonical(root, ec);
    if (ec) return ContainmentError{Kind::Missing, os_error_text(ec)};

    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below anyway.
    const int fd = ::open(requested.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        const bool missing = error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG;
        return ContainmentError{missing ? Kind::Missing : Kind::Refused, os_error_text(error)};
    }
    // From here on the file owns the descriptor, so every early return closes it.
    ContainedFile file(fd, 0);
    // Where the opened file really is, whatever links the path went through.
    const fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (ec) return ContainmentError{Kind::Refused, os_error_text(ec)};
    if (!is_within(real_root, real)) return ContainmentError{Kind::Outside, "outside the folder"};

    struct stat st{};
    if (::fstat(fd, &st) != 0) return ContainmentError{Kind::Refused, last_os_error()};
    if (!S_ISREG(st.st_mode)) return ContainmentError{Kind::NotAFile, "not a file"};
    // Clearing O_NONBLOCK makes reads through the returned file block normally.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return ContainedFile(file.release(), static_cast<std::uint64_t>(st.st_size));
}

}  // namespace parvel::platform
