#pragma once
// The update package: a gzip-compressed tar archive of the application folder's content.
// Only regular files and folders are taken (with the owner's execute bit kept); links, devices
// and names that would leave the destination are refused.
#include <filesystem>

namespace parvel {

// Unpacks into `dest`, an existing empty folder. Throws CommandError "解压更新包失败: <cause>".
void unpack_package(const std::filesystem::path& archive, const std::filesystem::path& dest);

}  // namespace parvel
