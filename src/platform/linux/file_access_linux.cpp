/*
 * Reads files through raw POSIX descriptors and stamps file times. FileReader opens a path
 * read-only and can refuse anything that is not a regular file; it then reports the size, seeks,
 * and reads either from the current position or at an absolute offset without moving that
 * position. Both reads share one loop that retries interrupted calls and returns short only at end
 * of file. The free helpers unlink a path, returning its errno, and set both the access and
 * modification times of an open descriptor.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kit/os_error.hpp"
#include "platform/file_access.hpp"

namespace parvel::platform {

Expected<FileReader> FileReader::open(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the flag stays set on
    // the descriptor afterwards.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Failure{last_os_error()};
    return FileReader(fd);
}

Expected<FileReader> FileReader::open_regular(const std::filesystem::path& path) {
    auto file = open(path);
    if (!file) return file;
    struct stat st {};
    if (::fstat(file->fd_, &st) != 0) return Failure{last_os_error()};
    // A directory opens fine read-only, so it is caught here by its mode and reported with the
    // EISDIR text.
    if (S_ISDIR(st.st_mode)) return Failure{os_error_text(EISDIR)};
    if (!S_ISREG(st.st_mode)) return Failure{"not a regular file"};
    return file;
}

FileReader::FileReader(FileReader&& other) noexcept : fd_(other.fd_) {
    // -1 marks the moved-from reader so that its destructor closes nothing.
    other.fd_ = -1;
}

FileReader::~FileReader() {
    if (fd_ >= 0) ::close(fd_);
}

Expected<std::uint64_t> FileReader::size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Failure{last_os_error()};
    return static_cast<std::uint64_t>(st.st_size);
}

Expected<std::uint64_t> FileReader::seek(std::uint64_t offset) {
    const off_t at = ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET);
    if (at < 0) return Failure{last_os_error()};
    return static_cast<std::uint64_t>(at);
}

namespace {

// Reads until `size` bytes or the end of the file, going on after an interrupted read;
// `read_some(out, count, done)` is one read of at most `count` bytes into `out`.
template <class ReadSome>
Expected<std::size_t> read_fully(void* buffer, std::size_t size, ReadSome read_some) {
    auto out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // read_up_to ignores the third argument, while read_at adds it to its offset, so each call
        // after a short read continues where the previous piece ended.
        const ssize_t n = read_some(out + done, size - done, done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failure{last_os_error()};
        }
        // 0 means end of file: the count so far is returned, which can be below `size`.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace

Expected<std::size_t> FileReader::read_up_to(void* buffer, std::size_t size) {
    return read_fully(buffer, size, [this](char* out, std::size_t count, std::size_t) { return ::read(fd_, out, count); });
}

Expected<std::size_t> FileReader::read_at(std::uint64_t offset, void* buffer, std::size_t size) {
    return read_fully(buffer, size, [this, offset](char* out, std::size_t count, std::size_t done) {
        return ::pread(fd_, out, count, static_cast<off_t>(offset + done));
    });
}

int remove_file(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

Expected<bool> set_file_times(int fd, std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto since_epoch = when.time_since_epoch();
    const auto secs = duration_cast<seconds>(since_epoch);
    timespec stamp{};
    stamp.tv_sec = static_cast<time_t>(secs.count());
    // Before the epoch the remainder is negative: -1.5 s gives secs -1, because duration_cast
    // truncates toward zero, and -500,000,000 ns, which the step below turns into tv_sec -2 and
    // tv_nsec 500,000,000.
    stamp.tv_nsec = static_cast<long>(duration_cast<nanoseconds>(since_epoch - secs).count());
    if (stamp.tv_nsec < 0) {
        stamp.tv_sec -= 1;
        stamp.tv_nsec += 1'000'000'000;
    }
    // The same stamp serves as both the access time and the modification time.
    const timespec times[2] = {stamp, stamp};
    if (::futimens(fd, times) != 0) return Failure{last_os_error()};
    return true;
}

}  // namespace parvel::platform
