#pragma once
// A file written from start to end in pieces: a download, an unpacked entry, a record written
// under a temporary name. Errors are the system's text ("<message> (os error N)").
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "kit/expected.hpp"

namespace parvel::platform {

// None on success, else the cause.
using IoError = std::optional<std::string>;

class OutputFile {
  public:
    enum class Open {
        Truncate,   // create, or empty the file that stands there
        Exclusive,  // create; fail when anything stands there
    };

    // Opens `path` for writing with the permission bits `mode` (for a new file, less the
    // umask). A symbolic link at `path` is never followed.
    static Expected<OutputFile> create(const std::filesystem::path& path, Open how,
                                       unsigned mode = 0644);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Closes the file when close() was not called; its error is lost then.
    ~OutputFile();

    // Writes every byte, repeating interrupted and partial writes.
    IoError write(std::span<const std::uint8_t> bytes);
    // Flushes the file's data to the disk.
    IoError sync();
    IoError close();

  private:
    explicit OutputFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace parvel::platform
