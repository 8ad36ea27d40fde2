/*
 * Moves the user's data from the folder with the product's earlier name into the current data
 * folder, then gives the store files their new names. migrate_legacy_data_dir derives the legacy
 * folder's name from the data folder's name and tries a plain rename. If that fails, it copies the
 * tree into a staging folder that takes the data folder's place only when complete.
 * copy_dir_recursive does the copy without following links or overwriting anything.
 * migrate_legacy_data_dir returns false only when it refuses the folder name, and that result says
 * whether rename_legacy_stores should run.
 */
#include "app/data_migration.hpp"

#include <string>
#include <utility>

#include "kit/os_error.hpp"
#include "platform/temp_file.hpp"
#include "kit/text.hpp"

namespace parvel {
namespace fs = std::filesystem;
namespace {

// The data folder's name must contain kProductWord, and each occurrence is replaced by kLegacyWord
// to name the legacy folder beside it.
constexpr std::string_view kProductWord = "parvel2";
constexpr std::string_view kLegacyWord = "aiparvel";
// A staging folder is named after the data folder, then this mark, then a temporary suffix, so a
// later run can find leftovers by that prefix.
constexpr std::string_view kStagingMark = ".migrating";

// Each pair is an old store file name and its new one, both inside the data folder.
const std::pair<const char*, const char*> kStoreRenames[] = {
    {"ai-parvel-store.json", "parvel2-store.json"},
    {"ai-parvel-workflows.json", "parvel2-workflows.json"},
};

std::string shown(const fs::path& path) { return utf8_lossy(path.native()); }

std::string moved_line(const fs::path& legacy, const fs::path& data) {
    return "[migrate] 数据目录搬家: " + shown(legacy) + " → " + shown(data);
}
std::string copied_line(const fs::path& legacy, const fs::path& data) {
    return "[migrate] rename 失败,已按复制兜底: " + shown(legacy) + " → " + shown(data);
}
std::string failed_line(const fs::path& legacy) {
    return "[migrate] 搬家失败,旧数据仍在 " + shown(legacy) + "(未删除)";
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text; e.g. "x-parvel2-parvel2" becomes
    // "x-aiparvel-parvel2" at index 2, then the next search starts at 10 and finds index 11.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Our folder may receive the legacy one when it cannot be listed (missing) or holds nothing
// but empty folders: the agent's home, made on every start, must not block a later retry of a
// migration that failed.
bool may_receive(const fs::path& data_dir) {
    std::error_code ec;
    fs::directory_iterator it(data_dir, ec);
    // A folder that cannot be opened, a missing one included, counts as able to receive.
    if (ec) return true;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return false;
        std::error_code type_error;
        // Any entry that is not a real directory refuses, and so does an entry whose type cannot
        // be read; this includes a link to a directory.
        if (it->symlink_status(type_error).type() != fs::file_type::directory || type_error) return false;
        fs::directory_iterator inner(it->path(), ec);
        // A subfolder that cannot be opened refuses, and a non-empty one is checked recursively,
        // so only trees of empty folders pass.
        if (ec || (inner != fs::directory_iterator() && !may_receive(it->path()))) return false;
    }
    // An error from the last increment can end the loop before the check inside it runs, so it is
    // caught here.
    return !ec;
}

// Removes a tree of empty folders (what may_receive accepted); errors are dropped.
void remove_empty_tree(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Children are removed first so each folder is empty when its own remove runs, and
        // symlink_status keeps links from being followed.
        if (it->symlink_status(ec).type() == fs::file_type::directory) remove_empty_tree(it->path());
    }
    fs::remove(dir, ec);
}

bool exists_no_follow(const fs::path& path) {
    std::error_code ec;
    // Unlike fs::exists, this counts a dangling link as present, so it is never overwritten; a
    // status error counts as absent.
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Removes what an interrupted earlier copy left beside the data folder.
void remove_stale_staging(const fs::path& parent, const std::string& prefix) {
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        // Any entry whose name starts with the prefix is deleted, whether it is a file or a
        // folder.
        if (it->path().filename().native().starts_with(prefix)) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
}

// The copy path: the whole tree goes to a staging folder beside the data folder, which takes
// the data folder's place only once complete, so a failed copy never leaves a half-filled data
// folder that would block every later attempt.
bool copy_into_place(const fs::path& legacy, const fs::path& data_dir, const LineSink& print) {
    const std::string prefix = data_dir.filename().native() + std::string(kStagingMark);
    // Leftovers from an interrupted earlier run are cleared first, so they do not pile up.
    remove_stale_staging(data_dir.parent_path(), prefix);
    const fs::path staging = data_dir.parent_path() / (prefix + platform::temp_suffix());
    std::error_code ec;
    if (copy_dir_recursive(legacy, staging, print)) {
        // The complete copy takes the data folder's place in one rename.
        fs::rename(staging, data_dir, ec);
        if (!ec) return true;
    }
    // This runs after a failed copy or a failed rename: the partial staging tree is removed, and
    // the legacy folder is left untouched.
    fs::remove_all(staging, ec);
    return false;
}

}  // namespace

bool copy_dir_recursive(const fs::path& source, const fs::path& target, const LineSink& print) {
    std::error_code ec;
    // The target may already exist; the merge below then keeps what it holds.
    fs::create_directories(target, ec);
    if (ec) {
        print("[migrate] 建目录失败 " + shown(target) + ": " + os_error_text(ec));
        return false;
    }
    fs::directory_iterator it(source, ec);
    if (ec) return false;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path from = it->path();
        const fs::path to = target / from.filename();
        std::error_code type_error;
        const fs::file_type type = fs::symlink_status(from, type_error).type();
        // Only real directories recurse; a link to a directory has type symlink and is copied as a
        // link below.
        if (!type_error && type == fs::file_type::directory) {
            if (!copy_dir_recursive(from, to, print)) return false;
            continue;
        }
        // An existing target entry, even a dangling link, is kept and not overwritten.
        if (exists_no_follow(to)) continue;
        std::error_code copy_error;
        if (!type_error && type == fs::file_type::symlink) {
            fs::copy_symlink(from, to, copy_error);
        } else {
            // With copy_options::none, copy_file fails on an existing target, which is why the
            // check above skips those first.
            fs::copy_file(from, to, fs::copy_options::none, copy_error);
        }
        if (copy_error) {
            print("[migrate] 复制失败 " + shown(from) + ": " + os_error_text(copy_error));
            return false;
        }
    }
    return true;
}

bool migrate_legacy_data_dir(const fs::path& data_dir, const MigrationOps& ops) {
    const std::string name = data_dir.filename().native();
    // These refusals return false so the store renames are skipped: an empty or non-UTF-8 name, or
    // one without the product word, has no legacy counterpart.
    if (name.empty() || !is_valid_utf8(name) || name.find(kProductWord) == std::string::npos) return false;
    const fs::path parent = data_dir.parent_path();
    if (parent.empty()) return false;
    // E.g. "dir/x.parvel2" gives "dir/x.aiparvel".
    const fs::path legacy = parent / replace_all(name, kProductWord, kLegacyWord);

    std::error_code ec;
    // With no legacy folder, or one whose status cannot be read, there is nothing to move, but the
    // result is true so the store renames still run.
    if (!fs::is_directory(legacy, ec)) return true;
    // A data folder with real content wins, and the legacy folder is left where it is.
    if (!may_receive(data_dir)) return true;
    // The empty tree is cleared so the legacy folder can take its place; a missing data folder
    // skips this step.
    if (fs::symlink_status(data_dir, ec).type() == fs::file_type::directory) remove_empty_tree(data_dir);

    ops.rename(legacy, data_dir, ec);
    if (!ec) {
        ops.print(moved_line(legacy, data_dir));
    } else if (copy_into_place(legacy, data_dir, ops.print)) {
        ops.print(copied_line(legacy, data_dir));
    } else {
        ops.print(failed_line(legacy));
    }
    // The result is true even after a failed move, so the store renames still run on whatever the
    // data folder holds.
    return true;
}

void rename_legacy_stores(const fs::path& data_dir, const LineSink& print) {
    for (const auto& [old_name, new_name] : kStoreRenames) {
        const fs::path from = data_dir / old_name;
        const fs::path to = data_dir / new_name;
        std::error_code ec;
        // Only a regular file is renamed; links, folders, and missing or unreadable entries are
        // skipped without a line.
        if (fs::symlink_status(from, ec).type() != fs::file_type::regular || ec) continue;
        // When the new name already exists, the old file stays, so current data is never replaced.
        if (exists_no_follow(to)) continue;
        fs::rename(from, to, ec);
        if (ec) {
            print("[migrate] Store 改名失败 " + shown(from) + ": " + os_error_text(ec));
        } else {
            print(std::string("[migrate] Store 改名: ") + old_name + " → " + new_name);
        }
    }
}

}  // namespace parvel
