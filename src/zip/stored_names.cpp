/*
 * Reads an archive's central directory straight from the file to get each entry's name bytes
 * untouched. find_directory searches the file's tail backwards for the end-of-central-directory
 * record. When any of that record's fields is saturated, it follows the zip64 locator to the zip64
 * record. read_stored_names then reads the whole directory at once and walks its 46-byte entry
 * headers, cutting each name out by its length field. A bad signature, a short read, or a length
 * running past the directory turns the whole result into none.
 */
#include "zip/stored_names.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace parvel::zip {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEnd64Signature = 0x06064b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kEnd64LocatorSize = 20;
constexpr std::size_t kEnd64Size = 56;
constexpr std::size_t kEntrySize = 46;
constexpr std::size_t kMaxComment = 0xFFFF;

// Builds the value starting from the highest byte, so each shift moves earlier bytes up. The
// caller must ensure that at + width lies inside bytes.
std::uint64_t little_endian(const std::string& bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

std::optional<std::string> read_at(std::ifstream& in, std::uint64_t offset, std::uint64_t size) {
    std::string out(size, '\0');
    // Clears fail and eof flags left by an earlier short read, since seekg and read would
    // otherwise do nothing.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in.read(out.data(), static_cast<std::streamsize>(size))) return std::nullopt;
    return out;
}

struct Directory {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t entries = 0;
};

// The end-of-directory record is the last one whose comment reaches the end of the file.
std::optional<Directory> find_directory(std::ifstream& in, std::uint64_t file_size) {
    if (file_size < kEndSize) return std::nullopt;
    // The record is 22 bytes plus a comment of at most 65535, so no further search is needed. A
    // 100-byte file is read whole.
    const std::uint64_t tail_size = std::min<std::uint64_t>(file_size, kEndSize + kMaxComment);
    const std::uint64_t tail_start = file_size - tail_size;
    const auto tail = read_at(in, tail_start, tail_size);
    if (!tail) return std::nullopt;
    // Starts at the last offset where a 22-byte record fits and counts down to 0, so the record
    // nearest the end is tried first.
    for (std::size_t at = tail->size() - kEndSize + 1; at-- > 0;) {
        if (little_endian(*tail, at, 4) != kEndSignature) continue;
        // The comment-length field at offset 20 must end the record exactly at the end of the
        // file. This skips signature bytes that happen to occur inside a comment or inside data.
        if (at + kEndSize + little_endian(*tail, at + 20, 2) != tail->size()) continue;
        // Standard record fields: directory offset at 16, directory size at 12, total entry count
        // at 10.
        Directory dir{little_endian(*tail, at + 16, 4), little_endian(*tail, at + 12, 4),
                      little_endian(*tail, at + 10, 2)};
        // A saturated field means the real value is stored only in the zip64 record.
        const bool zip64 =
            dir.entries == 0xFFFF || dir.size == 0xFFFFFFFF || dir.offset == 0xFFFFFFFF;
        if (!zip64) return dir;
        const std::uint64_t end_at = tail_start + at;
        // The zip64 locator sits directly before the classic record.
        if (end_at < kEnd64LocatorSize) return std::nullopt;
        const auto locator = read_at(in, end_at - kEnd64LocatorSize, kEnd64LocatorSize);
        if (!locator || little_endian(*locator, 0, 4) != kEnd64LocatorSignature) return std::nullopt;
        // Bytes 8 to 15 of the locator give the zip64 record's absolute offset. That record holds
        // the entry count at 32, the directory size at 40 and the directory offset at 48.
        const auto end64 = read_at(in, little_endian(*locator, 8, 8), kEnd64Size);
        if (!end64 || little_endian(*end64, 0, 4) != kEnd64Signature) return std::nullopt;
        return Directory{little_endian(*end64, 48, 8), little_endian(*end64, 40, 8),
                         little_endian(*end64, 32, 8)};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> read_stored_names(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    const auto file_size = std::filesystem::file_size(path, ec);
    if (!in || ec) return std::nullopt;
    const auto dir = find_directory(in, file_size);
    // Comparing size with file_size - offset avoids the overflow that offset + size could cause.
    if (!dir || dir->offset > file_size || dir->size > file_size - dir->offset) return std::nullopt;
    const auto bytes = read_at(in, dir->offset, dir->size);
    if (!bytes) return std::nullopt;

    std::vector<std::string> names;
    std::size_t at = 0;
    // Bytes after the stated number of entries are ignored.
    for (std::uint64_t i = 0; i < dir->entries; ++i) {
        // at never exceeds the buffer size, because the check below bounds each step, so this
        // subtraction cannot wrap.
        if (bytes->size() - at < kEntrySize || little_endian(*bytes, at, 4) != kEntrySignature) {
            return std::nullopt;
        }
        // Header fields at 28, 30 and 32 hold the lengths of the name, the extra field and the
        // comment.
        const std::size_t name_size = little_endian(*bytes, at + 28, 2);
        const std::size_t rest = name_size + little_endian(*bytes, at + 30, 2) +
                                 little_endian(*bytes, at + 32, 2);
        if (bytes->size() - at - kEntrySize < rest) return std::nullopt;
        // substr keeps any NUL bytes inside the name, which the unpacking rules need to see.
        names.push_back(bytes->substr(at + kEntrySize, name_size));
        at += kEntrySize + rest;
    }
    return names;
}

}  // namespace parvel::zip
