#pragma once
// The MD5 that the names of stored files and of what is derived from them begin with.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace parvel {

using Md5Set = std::unordered_set<std::string>;

// The part of a name before its first "." (the whole name without one), lower-cased, when it is
// 32 hexadecimal digits: "<M>.jpg" and "<M>.poster.jpg" both carry M.
std::optional<std::string> md5_from_file_name(std::string_view name);

// A waveform cache's name: ending in ".json", in any letter case.
bool has_waveform_suffix(std::string_view name);

// The MD5s of the entries of a folder, whatever their kind, names beginning with "." and
// temporary names (a write under way or cut short) left out;
// with `skip_waveforms`, names ending in ".json" (any letter case) are left out too. Empty when
// the folder cannot be listed.
Md5Set collect_media_md5s(const std::filesystem::path& folder, bool skip_waveforms);

// The MD5s the page wants kept: each text trimmed of Unicode white space and lower-cased; texts
// that are not 32 hexadecimal digits then are dropped.
Md5Set build_keep_set(const std::vector<std::string>& keep_md5s);

}  // namespace parvel
