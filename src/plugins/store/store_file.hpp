#pragma once
// The file behind a store: one JSON object whose members are the keys in the order they were
// first set. A missing file is an empty store; a file that is not such an object is refused, so
// that a damaged file stays as it is for a person to look at instead of being replaced.
#include <filesystem>
#include <string>
#include <string_view>

#include "kit/json_write.hpp"

namespace parvel {

struct StoreFileContent {
    Json data = Json::object();
    bool on_disk = false;  // false when there was no file
};

// Throws CommandError "<action>: <cause>" for an unreadable file, and
// "解析存储文件失败: <path>: <cause>" for a damaged one (`path` names the store in messages).
StoreFileContent read_store_file(const std::filesystem::path& file, std::string_view path,
                                 std::string_view action);

std::string store_file_text(const Json& data);

// Writes the text durably (old or new file after a crash, never a part), readable by the owner
// only. Missing folders on the way are made only when `make_folders` asks for it; otherwise a
// missing folder fails the write. Throws CommandError "<action>: <cause>".
void write_store_file(const std::filesystem::path& file, std::string_view text,
                      std::string_view action, bool make_folders);

}  // namespace parvel
