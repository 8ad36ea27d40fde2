/*
 * Wraps libzip to open an archive read-only and to stream its entries with added checks. open
 * pairs libzip's handle with read_stored_names and requires both to count the same entries.
 * open_entry checks libzip's raw name against the stored bytes, then records the declared size,
 * CRC and Unix mode. ZipEntry::read keeps a running byte count and CRC-32 and compares both with
 * the declared values when the content ends. Handle and Stream own the libzip objects and release
 * them in their destructors, so every early return cleans up.
 */
#include "zip/zip_archive.hpp"

#include <zip.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "zip/entry_path.hpp"
#include "zip/stored_names.hpp"

namespace parvel::zip {
namespace {

// Octal st_mode values: the file-type mask and the symbolic-link type.
constexpr std::uint32_t kFileTypeMask = 0170000;
constexpr std::uint32_t kSymlinkBits = 0120000;

std::string error_text(zip_error_t* error) {
    return zip_error_strerror(error);
}

// Builds a zip_error from a bare code, such as ZIP_ER_INCONS, to get libzip's text for it, and
// releases it after copying.
std::string error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

struct ZipArchive::Handle {
    zip_t* archive = nullptr;
    std::vector<std::string> stored_names;
    ~Handle() {
        // zip_discard closes the archive without writing anything back.
        if (archive != nullptr) zip_discard(archive);
    }
};

struct ZipEntry::Stream {
    zip_file_t* file = nullptr;
    std::uint64_t declared_size = 0;
    std::uint32_t declared_crc = 0;
    bool has_crc = false;
    // total counts bytes delivered so far. crc starts from zlib's initial value.
    std::uint64_t total = 0;
    uLong crc = crc32(0, nullptr, 0);
    // Once set, read returns 0 or fails without touching the file again.
    bool finished = false;
    ~Stream() {
        if (file != nullptr) zip_fclose(file);
    }
};

std::variant<ZipArchive, ArchiveFailure> ZipArchive::open(const std::filesystem::path& path) {
    zip_error_t error;
    zip_error_init(&error);
    // Start 0 and length -1 select the whole file.
    zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error);
    if (source == nullptr) {
        ArchiveFailure failure{ArchiveFailure::Stage::File, error_text(&error)};
        zip_error_fini(&error);
        return failure;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr) {
        const int code = zip_error_code_zip(&error);
        // Opening, missing-file and read errors count as File failures. Anything else means the
        // content was not a readable archive.
        const auto stage = code == ZIP_ER_OPEN || code == ZIP_ER_NOENT || code == ZIP_ER_READ
                               ? ArchiveFailure::Stage::File
                               : ArchiveFailure::Stage::Directory;
        ArchiveFailure failure{stage, error_text(&error)};
        zip_error_fini(&error);
        // On failure the source is not taken over by libzip, so it is freed here. On success the
        // archive owns it.
        zip_source_free(source);
        return failure;
    }
    zip_error_fini(&error);
    auto handle = std::make_unique<Handle>();
    handle->archive = archive;
    auto names = read_stored_names(path);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // On this return the Handle destructor discards the already opened archive.
    if (!names || count < 0 || names->size() != static_cast<std::uint64_t>(count)) {
        return ArchiveFailure{ArchiveFailure::Stage::Directory, error_text(ZIP_ER_INCONS)};
    }
    handle->stored_names = std::move(*names);
    return ZipArchive(std::move(handle));
}

ZipArchive::ZipArchive(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

std::uint64_t ZipArchive::entry_count() const {
    const zip_int64_t count = zip_get_num_entries(handle_->archive, 0);
    // A negative libzip count reads as zero entries.
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

Expected<ZipEntry> ZipArchive::open_entry(std::uint64_t index) {
    zip_t* archive = handle_->archive;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0) {
        return Failure{error_text(zip_get_error(archive))};
    }
    // The guessed encoding gives a UTF-8 name, which becomes name_. The raw form below is used
    // only for comparison.
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    if (name == nullptr) return Failure{error_text(zip_get_error(archive))};
    // libzip's bytes of the name must be the stored ones, but for the NULs it made spaces.
    const std::string& stored = handle_->stored_names.at(index);
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    // strlen stops at the first NUL, so the lengths match only when libzip replaced each NUL
    // rather than cutting the name there. Stored "a\0b" (3 bytes) against raw "a b" (3) passes.
    if (raw == nullptr || std::strlen(raw) != stored.size()) return Failure{error_text(ZIP_ER_INCONS)};
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (file == nullptr) return Failure{error_text(zip_get_error(archive))};

    ZipEntry entry;
    entry.stream_ = std::make_unique<ZipEntry::Stream>();
    entry.stream_->file = file;
    entry.name_ = name;
    // Recorded so that enclosed_path refuses the name even though name_ shows spaces.
    entry.stored_name_has_nul_ = stored.find('\0') != std::string::npos;
    // This check follows fopen, and returning here destroys entry, whose Stream closes the file.
    if ((stat.valid & ZIP_STAT_SIZE) == 0) return Failure{error_text(ZIP_ER_INCONS)};
    entry.stream_->declared_size = stat.size;
    entry.stream_->has_crc = (stat.valid & ZIP_STAT_CRC) != 0;
    entry.stream_->declared_crc = stat.crc;

    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX && (attributes >> 16) != 0) {
        entry.unix_mode_ = attributes >> 16;
    }
    return entry;
}

ZipEntry::ZipEntry(ZipEntry&&) noexcept = default;
ZipEntry& ZipEntry::operator=(ZipEntry&&) noexcept = default;
ZipEntry::~ZipEntry() = default;

bool ZipEntry::is_folder() const {
    return !name_.empty() && (name_.back() == '/' || name_.back() == '\\');
}

bool ZipEntry::is_symlink() const {
    return unix_mode_ && (*unix_mode_ & kSymlinkBits) == kSymlinkBits;
}

std::optional<std::filesystem::path> ZipEntry::enclosed_path() const {
    // A name holding a NUL is refused, whatever libzip made of it.
    if (stored_name_has_nul_) return std::nullopt;
    return enclosed_entry_path(name_);
}

Expected<size_t> ZipEntry::read(std::span<std::uint8_t> buffer) {
    Stream& s = *stream_;
    // An empty buffer also returns 0, the same value that marks the end.
    if (s.finished || buffer.empty()) return size_t{0};
    const zip_int64_t n = zip_fread(s.file, buffer.data(), buffer.size());
    if (n < 0) return Failure{zip_file_strerror(s.file)};
    if (n == 0) {
        s.finished = true;
        // A declared size of 10 with only 8 bytes delivered gives "entry ends after 8 bytes, its
        // declared size is 10".
        if (s.total != s.declared_size) {
            return Failure{"entry ends after " + std::to_string(s.total) +
                           " bytes, its declared size is " + std::to_string(s.declared_size)};
        }
        // The CRC is checked only when libzip's stat supplied one.
        if (s.has_crc && static_cast<std::uint32_t>(s.crc) != s.declared_crc) {
            return Failure{error_text(ZIP_ER_CRC)};
        }
        return size_t{0};
    }
    const auto count = static_cast<size_t>(n);
    s.total += count;
    // Excess content fails as soon as it arrives, before the CRC update, and ends the stream.
    if (s.total > s.declared_size) {
        s.finished = true;
        return Failure{"entry content is longer than its declared size of " +
                       std::to_string(s.declared_size) + " bytes"};
    }
    s.crc = crc32(s.crc, buffer.data(), static_cast<uInt>(count));
    return count;
}

}  // namespace parvel::zip
