#pragma once
// A folder's entries with the metadata a sweep decides by, read without following links.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/expected.hpp"

namespace parvel::platform {

struct FolderEntry {
    enum class Kind { File, Folder, Link, Other };
    std::string name;  // the bytes the file system holds
    Kind kind = Kind::Other;
    std::chrono::system_clock::time_point modified;
    std::uint64_t size = 0;
};

// Fails with the OS cause when the folder cannot be opened; an entry whose metadata cannot be
// read (it vanished meanwhile) is left out.
Expected<std::vector<FolderEntry>> list_folder(const std::filesystem::path& dir);

}  // namespace parvel::platform
