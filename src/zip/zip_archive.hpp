#pragma once
// Reading a zip archive: its central directory, then entries by index, each streamed out with
// its CRC-32 and declared size checked as the content passes. Stored and deflated entries are
// read; anything else fails when the entry is opened.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "kit/expected.hpp"

namespace parvel::zip {

struct ArchiveFailure {
    enum class Stage {
        File,       // the file cannot be opened or read
        Directory,  // the file holds no readable central directory
    };
    Stage stage;
    std::string description;
};

class ZipEntry;

class ZipArchive {
  public:
    static std::variant<ZipArchive, ArchiveFailure> open(const std::filesystem::path& path);

    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    std::uint64_t entry_count() const;
    // Opens entry `index` for reading. Fails for a damaged or encrypted entry and for an
    // unsupported compression method. The entry must not outlive the archive.
    Expected<ZipEntry> open_entry(std::uint64_t index);

  private:
    struct Handle;
    explicit ZipArchive(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

class ZipEntry {
  public:
    ZipEntry(ZipEntry&&) noexcept;
    ZipEntry& operator=(ZipEntry&&) noexcept;
    ~ZipEntry();

    // The name as stored (decoded to UTF-8 when the archive does not mark it as such).
    const std::string& name() const { return name_; }
    // The Unix mode the archive records for the entry, when it records one.
    std::optional<std::uint32_t> unix_mode() const { return unix_mode_; }
    // The name ends in "/" or "\".
    bool is_folder() const;
    // The recorded mode carries both bits of the symbolic-link type.
    bool is_symlink() const;
    // The path below the destination folder, or none when the name is refused
    // (enclosed_entry_path).
    std::optional<std::filesystem::path> enclosed_path() const;

    // Reads the next piece of the uncompressed content into `buffer`; 0 at the end. Fails on a
    // broken compressed stream, on content longer or shorter than the declared size, and on a
    // CRC-32 that differs from the recorded one.
    Expected<size_t> read(std::span<std::uint8_t> buffer);

  private:
    friend class ZipArchive;
    struct Stream;
    ZipEntry() = default;

    std::string name_;
    bool stored_name_has_nul_ = false;
    std::optional<std::uint32_t> unix_mode_;
    std::unique_ptr<Stream> stream_;
};

}  // namespace parvel::zip
