#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kit/os_error.hpp"
#include "platform/temp_file.hpp"
#include "platform/files.hpp"

namespace parvel::platform {
namespace fs = std::filesystem;

namespace {

// A regular file open for reading. Anything else is refused before a byte is read: a FIFO
// would hold the reader forever and a device such as /dev/zero never ends. The open itself does
// not wait for a FIFO's writer.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(const fs::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        if (fd_ < 0) {
            error_ = last_os_error();
            return;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            error_ = last_os_error();
        } else if (S_ISDIR(st.st_mode)) {
            error_ = os_error_text(EISDIR);
        } else if (!S_ISREG(st.st_mode)) {
            error_ = std::string(kNotRegularFile);
        }
        if (error_) return;
        // Reads of a regular file never wait anyway; blocking mode keeps the usual semantics.
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    ~ReadOnlyFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Why the file cannot be read, when it cannot.
    const std::optional<std::string>& error() const { return error_; }
    // The count read, 0 at the end, -1 with errno set.
    ssize_t read(std::uint8_t* buffer, size_t size) const {
        while (true) {
            const ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0 || errno != EINTR) return n;
        }
    }

  private:
    int fd_;
    std::optional<std::string> error_;
};

// Hands filled buffers from the copying thread to a consumer thread and returns them once
// consumed, so that reading and writing overlap the consumer's work.
class PieceRelay {
  public:
    PieceRelay(const BytesConsumer& consume, size_t buffer_count, size_t buffer_size)
        : consume_(consume), buffer_size_(buffer_size) {
        for (size_t i = 0; i < buffer_count; ++i) {
            buffers_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(buffer_size));
            free_.push_back(i);
        }
        worker_ = std::thread([this] { run(); });
    }
    ~PieceRelay() { finish(); }
    PieceRelay(const PieceRelay&) = delete;
    PieceRelay& operator=(const PieceRelay&) = delete;

    size_t buffer_size() const { return buffer_size_; }

    // A buffer that the consumer is done with; waits for one.
    size_t acquire() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !free_.empty(); });
        const size_t index = free_.front();
        free_.pop_front();
        return index;
    }
    std::uint8_t* data(size_t index) { return buffers_[index].get(); }

    void submit(size_t index, size_t size) {
        std::lock_guard lock(mutex_);
        filled_.push_back({index, size});
        changed_.notify_all();
    }

    // Returns once every submitted piece has been consumed.
    void finish() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            changed_.notify_all();
        }
        if (worker_.joinable()) worker_.join();
    }

  private:
    struct Piece {
        size_t index;
        size_t size;
    };

    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return !filled_.empty() || closed_; });
            if (filled_.empty()) return;
            const Piece piece = filled_.front();
            filled_.pop_front();
            lock.unlock();
            consume_(std::span<const std::uint8_t>(buffers_[piece.index].get(), piece.size));
            lock.lock();
            free_.push_back(piece.index);
            changed_.notify_all();
        }
    }

    const BytesConsumer& consume_;
    const size_t buffer_size_;
    std::vector<std::unique_ptr<std::uint8_t[]>> buffers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<size_t> free_;
    std::deque<Piece> filled_;
    bool closed_ = false;
    std::thread worker_;
};

// Large pieces keep the hand-overs between the two threads rare.
constexpr size_t kCopyBufferSize = 4 << 20;
constexpr size_t kCopyBufferCount = 4;

}  // namespace

bool entry_present(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::uint64_t> metadata_size(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

Expected<Placement> place_without_replacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return Placement::Placed;
    }
    if (errno == EEXIST) return Placement::AlreadyPresent;
    if (errno != EINVAL && errno != ENOSYS) return Failure{last_os_error()};
    // A file system without the no-replace rename: a hard link fails just as safely on a
    // present name.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return Placement::AlreadyPresent;
        return Failure{last_os_error()};
    }
    ::unlink(from.c_str());
    return Placement::Placed;
}

Expected<std::uint64_t> read_file_in_chunks(const fs::path& path, size_t chunk_size,
                                            const BytesConsumer& consume) {
    ReadOnlyFile file(path);
    if (file.error()) return Failure{*file.error()};
    auto buffer = std::make_unique<std::uint8_t[]>(chunk_size);
    std::uint64_t total = 0;
    while (true) {
        const ssize_t n = file.read(buffer.get(), chunk_size);
        if (n < 0) return Failure{last_os_error()};
        if (n == 0) return total;
        consume(std::span<const std::uint8_t>(buffer.get(), static_cast<size_t>(n)));
        total += static_cast<std::uint64_t>(n);
    }
}

Expected<std::uint64_t> copy_file_to(const fs::path& source, int target_fd,
                                     const BytesConsumer& consume) {
    ReadOnlyFile file(source);
    if (file.error()) return Failure{*file.error()};
    PieceRelay relay(consume, kCopyBufferCount, kCopyBufferSize);
    std::uint64_t total = 0;
    while (true) {
        const size_t index = relay.acquire();
        const ssize_t n = file.read(relay.data(index), relay.buffer_size());
        if (n < 0) return Failure{last_os_error()};
        if (n == 0) break;
        if (!write_all(target_fd, relay.data(index), static_cast<size_t>(n))) {
            return Failure{last_os_error()};
        }
        relay.submit(index, static_cast<size_t>(n));
        total += static_cast<std::uint64_t>(n);
    }
    relay.finish();
    return total;
}

}  // namespace parvel::platform
