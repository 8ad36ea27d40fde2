#pragma once
// Opening a file only when it really lies inside a given folder: after links and ".." are
// resolved, by the file that was opened, so neither a symlink nor a renamed folder between the
// check and the read lets a caller reach anything outside.
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

namespace parvel::platform {

// An open regular file for reading. Move-only; closes on destruction unless released.
class ContainedFile {
public:
    ContainedFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ContainedFile(ContainedFile&& other) noexcept : fd_(other.release()), size_(other.size_) {}
    ContainedFile& operator=(ContainedFile&& other) noexcept;
    ContainedFile(const ContainedFile&) = delete;
    ContainedFile& operator=(const ContainedFile&) = delete;
    ~ContainedFile();

    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; }
    // Hands the descriptor over; the caller closes it.
    int release();

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

struct ContainmentError {
    enum class Kind {
        Outside,   // not below the folder (lexically, or once links are resolved)
        Missing,   // nothing there, or a path through something that is not a folder
        NotAFile,  // a folder, a device, a pipe ...
        Refused,   // the system refused to open it
    };
    Kind kind;
    std::string detail;
};

// Opens `requested` (an absolute path) for reading when it names a regular file inside `root`.
std::variant<ContainedFile, ContainmentError> open_contained_file(const std::filesystem::path& root,
                                                                  const std::filesystem::path& requested);

// True when `path` is `root` or lies below it, comparing whole components of both as given.
bool is_within(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace parvel::platform
