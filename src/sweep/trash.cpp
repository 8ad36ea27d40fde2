/*
 * Works out where scripts go in the trash, moves files there without ever replacing an entry, and
 * empties expired trash folders. move_to_trash places the file directly when it can and otherwise
 * falls back to copying it, while expire_trash reads each folder name through parse_trash_stamp
 * and compares it with the process clock.
 */
#include "sweep/trash.hpp"

#include <limits>
#include <string>

#include "kit/clock.hpp"
#include "kit/error.hpp"
#include "platform/temp_file.hpp"
#include "platform/file_access.hpp"
#include "platform/file_copy.hpp"
#include "platform/files.hpp"
#include "platform/folder_listing.hpp"
#include "platform/folder_removal.hpp"
#include "shell/shell_api.hpp"

namespace parvel {

std::filesystem::path trash_scripts_folder(const std::filesystem::path& trash_root,
                                           std::string_view workflow_id) {
    const std::int64_t now = process_clock().unix_seconds();
    // A negative clock reading becomes 0, so the stamp folder's name is always plain digits that
    // parse_trash_stamp accepts.
    return trash_root / std::to_string(now < 0 ? 0 : now) / std::string(workflow_id) / "scripts";
}

namespace {

std::string second_name(const std::string& name) {
    const auto dot = name.rfind('.');
    // For example, "notes" becomes "notes-1" and "a.tar.gz" becomes "a.tar-1.gz", since only the
    // last dot counts.
    if (dot == std::string::npos) return name + "-1";
    return name.substr(0, dot) + "-1" + name.substr(dot);
}

// The file system cannot rename across devices: copy into the trash, then delete.
bool copy_then_delete(const std::filesystem::path& file, const std::filesystem::path& target) {
    try {
        // The copy goes to a temporary file in the target's folder and takes the target name only
        // once it is complete, so a failed copy never appears under the trash name.
        platform::TempFile temp = platform::TempFile::create(target.parent_path(), "", "", "trash");
        if (!platform::copy_file_contents(file, temp.fd())) return false;
        temp.close("trash");
        const auto placed = platform::place_without_replacing(temp.path(), target);
        if (!placed || *placed != platform::Placement::Placed) return false;
        temp.keep();
    } catch (const CommandError&) {
        return false;
    }
    // The original is removed only after its copy has been placed; if that removal fails the
    // answer is false, although the copy stays in the trash.
    return platform::remove_file(file) == 0;
}

}  // namespace

bool move_to_trash(const std::filesystem::path& file, const std::filesystem::path& folder,
                   const std::string& name) {
    std::filesystem::path target = folder / name;
    // Only one other name is tried: when it is also taken, placing fails and the file stays.
    if (platform::entry_present(target)) target = folder / second_name(name);
    const auto placed = platform::place_without_replacing(file, target);
    // A nullopt answer from placing leads to the copy path.
    if (placed) return *placed == platform::Placement::Placed;
    return copy_then_delete(file, target);
}

std::optional<std::uint64_t> parse_trash_stamp(std::string_view name) {
    if (name.starts_with('+')) name.remove_prefix(1);
    if (name.empty()) return std::nullopt;
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (char c : name) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The test keeps value * 10 + digit within kMax, so a stamp with too many digits gives
        // nullopt instead of wrapping. "+1000" gives 1000, while "", "+" and "12a" give nullopt.
        if (value > (kMax - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

void expire_trash(const ShellApi& shell) {
    const auto data = shell.app_data_dir();
    if (!data) return;
    const std::filesystem::path root = *data / "trash";
    const auto entries = platform::list_folder(root);
    if (!entries) return;
    const auto now = process_clock().now().time_since_epoch();
    if (now.count() < 0) return;  // a clock before 1970 dates nothing
    const auto now_seconds =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    for (const auto& entry : *entries) {
        if (entry.kind != platform::FolderEntry::Kind::Folder) continue;
        const auto stamp = parse_trash_stamp(entry.name);
        // Folders stamped after now are kept. Example: stamp 1000 at now 605800 is exactly 604800
        // old and stays; one second later it goes.
        if (!stamp || *stamp > now_seconds) continue;
        if (now_seconds - *stamp <= static_cast<std::uint64_t>(kTrashKeptFor.count())) continue;
        (void)platform::remove_folder_tree(root / entry.name);
    }
}

}  // namespace parvel
