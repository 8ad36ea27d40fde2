#pragma once
// Temporary files beside their target: "<prefix>.tmp-<pid>-<nanoseconds><suffix>", unique within
// the process even within one clock tick, created with O_EXCL so nobody else's file is reused.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace parvel::platform {

// "<pid>-<nanoseconds>": unique across the processes running now and within this one.
std::string process_unique_stamp();
// ".tmp-<pid>-<nanoseconds>".
std::string temp_suffix();
// Whether a file name carries a temporary suffix, wherever it stands in the name.
bool is_temp_file_name(std::string_view name);

// An open temporary file that is removed when the object dies unless kept.
class TempFile {
public:
    // Creates a new file in `dir`; throws CommandError with `action` and the OS cause on failure.
    static TempFile create(const std::filesystem::path& dir, std::string_view prefix,
                           std::string_view suffix, std::string_view action, int mode = 0644);
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&&) = delete;
    ~TempFile();

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    // Closes the descriptor (reporting a failed close, which can mean lost data).
    void close(std::string_view action);
    // The file stays on disk (it was renamed or linked into place).
    void keep() { keep_ = true; }

private:
    TempFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_ = -1;
    bool keep_ = false;
};

// Writes all of `size` bytes to fd, retrying short writes; false with errno set on failure.
bool write_all(int fd, const void* data, size_t size);

}  // namespace parvel::platform
