#pragma once
// Where the shipped bridge program lives in the resource folder.
#include <filesystem>

namespace parvel {

// "bridge/bridge" in the resource folder, else "bridge" at its top: the first that exists and
// is no folder, as an absolute path. Fails with the two-line "找不到内置的 bridge.exe..." text.
std::filesystem::path find_bridge_exe(const std::filesystem::path& resource_dir);

}  // namespace parvel
