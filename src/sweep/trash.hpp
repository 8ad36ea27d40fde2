#pragma once
// The trash: "trash" in the data folder, holding folders named by the second (since 1970) in
// which scripts were moved there, each with "<workflow id>/scripts" inside.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace parvel {

class ShellApi;

// Trash folders older than this are removed by the next sweep of any workflow.
inline constexpr std::chrono::seconds kTrashKeptFor{604800};

// The folder into which a script of the workflow moves now (by the process clock). Not created.
std::filesystem::path trash_scripts_folder(const std::filesystem::path& trash_root,
                                           std::string_view workflow_id);

// Moves `file` into `folder` (which exists) under `name`, or under the name with "-1" before
// its last "." (at its end without one) when `name` is taken. An entry already in the trash is
// never replaced: with both names taken the file stays where it is. Across file systems the file
// is copied and then deleted. True when the file left its place.
bool move_to_trash(const std::filesystem::path& file, const std::filesystem::path& folder,
                   const std::string& name);

// The second a trash folder's name stands for: decimal digits, at most one "+" before them,
// nothing else, within 64 bits.
std::optional<std::uint64_t> parse_trash_stamp(std::string_view name);

// Removes every trash folder whose name lies more than kTrashKeptFor before now, whatever
// workflow it holds. Passes over what cannot be listed or removed; does nothing without a data
// folder.
void expire_trash(const ShellApi& shell);

}  // namespace parvel
