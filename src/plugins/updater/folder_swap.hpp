#pragma once
// Puts a new application folder in place of the installed one. The new folder is built beside
// the installed one (same file system, so renames are atomic); the installed folder is renamed
// aside, the new one renamed in, and the old one removed. When the new one cannot be renamed in,
// the old one is put back, so the application is never left without its folder.
#include <filesystem>
#include <functional>

namespace parvel {

// Renames `from` to `to`; throws std::filesystem::filesystem_error. Replaceable by tests.
using FolderRename =
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

void rename_folder(const std::filesystem::path& from, const std::filesystem::path& to);

// A fresh folder name beside `installed` for a new or an old copy: "<name>.<role><temp suffix>".
std::filesystem::path sibling_folder(const std::filesystem::path& installed, std::string_view role);

// Throws CommandError "替换应用目录失败: <cause>"; `replacement` is then left where it was.
void swap_in_folder(const std::filesystem::path& replacement,
                    const std::filesystem::path& installed,
                    const FolderRename& rename = rename_folder);

}  // namespace parvel
