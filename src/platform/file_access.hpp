#pragma once
// Reading files by handle, removing single files and dating open ones. Causes of
// failures are the OS texts ("<message> (os error N)").
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "kit/expected.hpp"

namespace parvel::platform {

// A file opened for reading, of any kind; opening a FIFO does not wait for a writer.
class FileReader {
  public:
    static Expected<FileReader> open(const std::filesystem::path& path);
    // The same for a regular file only: a folder fails with the OS text for one, anything else
    // that is not a regular file with "not a regular file".
    static Expected<FileReader> open_regular(const std::filesystem::path& path);

    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&&) = delete;
    ~FileReader();

    int fd() const { return fd_; }
    // The size its metadata gives now.
    Expected<std::uint64_t> size() const;
    // Moves the position to `offset` bytes from the start.
    Expected<std::uint64_t> seek(std::uint64_t offset);
    // Reads until `size` bytes or the end of the file, retrying interrupted reads; answers the
    // count read.
    Expected<std::size_t> read_up_to(void* buffer, std::size_t size);
    // The same from `offset` on, leaving the position where it was.
    Expected<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t size);

  private:
    explicit FileReader(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Removes a file, or a link itself; never a folder. 0, or the errno of the failure.
int remove_file(const std::filesystem::path& path);

// Sets the last-write (and last-access) time of an open file.
Expected<bool> set_file_times(int fd, std::chrono::system_clock::time_point when);

}  // namespace parvel::platform
