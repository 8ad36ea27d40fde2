#pragma once
// What every content-addressed store shares: the stored-file record and its JSON form, the
// streaming file digest, and the two ways content reaches a folder under its MD5 name (bytes
// held in memory, or a file copied in by path).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/json_write.hpp"

namespace parvel {

// One stored file, as the page sees it.
struct SavedMedia {
    std::string md5;   // lower-case hex MD5 of the content
    std::string ext;   // lower-case extension, without the dot
    std::string path;  // full path of the stored file, as UTF-8 text
    std::string name;  // display name; may be empty
    std::uint64_t size = 0;
};

// {"md5","ext","path","name","size"} in that order.
Json serialize_saved_media(const SavedMedia& media);

// The MD5 of the file's whole content, read in 1 MiB pieces; fails with
// "读取源文件失败: <cause>".
std::string file_md5_hex(const std::filesystem::path& path);

// A path as UTF-8 text, every part that is not valid UTF-8 replaced by U+FFFD.
std::string path_to_utf8_lossy(const std::filesystem::path& path);

// The refusal of an extension that cannot be part of a stored file's name.
inline constexpr std::string_view kInvalidExtension = "非法的扩展名";

// The failure texts of one store; each is followed by ": " and the cause.
struct StoreMessages {
    std::string_view create_folder_failed;  // e.g. "创建图片目录失败"
    std::string_view save_failed;           // e.g. "保存图片失败"
};

// Content held in memory, in one or more pieces, with its MD5 when its producer computed it.
struct ContentPieces {
    std::vector<std::span<const std::uint8_t>> pieces;
    std::string md5;  // empty: the store computes it
};

// Where a store put the content.
struct StoredFile {
    std::string md5;
    std::filesystem::path path;  // <folder>/<md5>.<ext>
    std::uint64_t size = 0;
    bool was_present = false;  // an entry stood at that name already and was left untouched
};

// Stores the content in `folder` (created with its parents) as "<md5>.<ext>" unless an entry
// stands at that name already. The file is written under a temporary name and moved into place
// without replacing anything, so the name never holds a partial file; `size` is the content's
// length. `ext` must have been checked by the caller; one holding a path separator is refused.
StoredFile store_bytes_by_md5(const std::filesystem::path& folder, const ContentPieces& content,
                              std::string_view ext, const StoreMessages& messages);
StoredFile store_bytes_by_md5(const std::filesystem::path& folder,
                              std::span<const std::uint8_t> data, std::string_view ext,
                              const StoreMessages& messages);

// The cause of refusing a copy whose content is not the one expected.
inline constexpr std::string_view kUnexpectedContent = "内容与所需的 MD5 不符";

// Copies the file at `source` into `folder` (created with its parents) and names the copy
// "<md5>.<ext>" after the bytes copied, hashed as they are written; an entry present under that
// name is kept and the copy dropped. With `expected_md5` (lower-case), a copy of other content is
// dropped before it is named and the import fails with kUnexpectedContent. `size` is read from
// the stored file's metadata (0 when it cannot be read). Fails with the store's texts; no
// temporary file outlives a failure.
StoredFile import_file_by_md5(const std::filesystem::path& folder,
                              const std::filesystem::path& source, std::string_view ext,
                              const StoreMessages& messages, std::string_view expected_md5 = {});

}  // namespace parvel
