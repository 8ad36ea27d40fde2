/*
 * Copies a regular source file into an already open destination descriptor, and the result is the
 * number of bytes copied. The copy runs in the kernel through copy_file_range from both
 * descriptors' current offsets. When the kernel refuses that pair of files, it falls back to a
 * read and write loop through a buffer.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "kit/os_error.hpp"
#include "platform/temp_file.hpp"
#include "platform/file_copy.hpp"

namespace parvel::platform {
namespace {

// 1 MiB is the size of the fallback buffer; each kernel copy asks for 64 of these per call.
constexpr std::size_t kChunk = std::size_t{1} << 20;

// When copy_file_range cannot serve this pair of files.
Expected<std::uint64_t> copy_by_buffer(int from, int to, std::uint64_t done) {
    std::vector<char> buffer(kChunk);
    while (true) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failure{last_os_error()};
        }
        // At the end of the source, `done` also counts whatever copy_file_range moved before the
        // fallback began.
        if (n == 0) return done;
        if (!write_all(to, buffer.data(), static_cast<std::size_t>(n))) {
            return Failure{last_os_error()};
        }
        done += static_cast<std::uint64_t>(n);
    }
}

}  // namespace

Expected<std::uint64_t> copy_file_contents(const std::filesystem::path& source, int dest_fd) {
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (from < 0) return Failure{last_os_error()};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{from};
    struct stat st {};
    if (::fstat(from, &st) != 0) return Failure{last_os_error()};
    if (S_ISDIR(st.st_mode)) return Failure{os_error_text(EISDIR)};
    if (!S_ISREG(st.st_mode)) return Failure{"not a regular file"};
    std::uint64_t done = 0;
    while (true) {
        const ssize_t n = ::copy_file_range(from, nullptr, dest_fd, nullptr, kChunk * 64, 0);
        if (n > 0) {
            done += static_cast<std::uint64_t>(n);
            continue;
        }
        if (n == 0) return done;
        if (errno == EINTR) continue;
        // These errors mean copy_file_range cannot serve these descriptors, for example files on
        // different file systems or an unsupported kernel or file type; the buffered loop carries
        // on from the current offsets with the count so far.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
            errno == EBADF) {
            return copy_by_buffer(from, dest_fd, done);
        }
        return Failure{last_os_error()};
    }
}

}  // namespace parvel::platform
