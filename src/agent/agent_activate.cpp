/*
 * Installs an agent package. The zip is unpacked entry by entry into a staging folder, the folder
 * holding the agent executable is found and renamed to app-<version id> under the agent root, then
 * the install record is written and the root swept. Progress goes to the shell as "extract" per
 * entry and "ready" at the end. Failures up to the move go through fail_and_clean, which removes
 * the package and the staging folder before failing with the message.
 */
#include "agent/agent_activate.hpp"

#include <array>
#include <deque>
#include <system_error>
#include <utility>

#include "kit/clock.hpp"
#include "kit/error.hpp"
#include "kit/os_error.hpp"
#include "platform/temp_file.hpp"
#include "kit/text.hpp"
#include "agent/agent_child.hpp"
#include "agent/agent_files.hpp"
#include "agent/messages.hpp"
#include "agent/agent_progress.hpp"
#include "agent/install_record.hpp"
#include "platform/files.hpp"
#include "platform/output_file.hpp"
#include "zip/zip_archive.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

constexpr size_t kCopyChunk = 64 * 1024;
// Permission bits an archive may give: no set-id or sticky bits, nothing writable by others.
constexpr std::uint32_t kAllowedModeBits = 0755;

fs::perms perms_of(std::uint32_t bits) {
    return static_cast<fs::perms>(bits);
}

// The archive's permission bits, masked; the owner always keeps what unpacking and later
// removal need.
void apply_entry_mode(const fs::path& path, const zip::ZipEntry& entry, std::uint32_t owner_bits) {
    if (!entry.unix_mode()) return;
    std::error_code ignored;
    // Example: archive mode 04777 masks to 0755 and stays 0755 with owner bits 0600; mode 0400
    // masks to 0400 and becomes 0600, so the owner can still write and remove it. A failure to set
    // the mode is ignored.
    fs::permissions(path, perms_of((*entry.unix_mode() & kAllowedModeBits) | owner_bits),
                    fs::perm_options::replace, ignored);
}

std::string entry_failure(std::uint64_t index, std::string_view cause) {
    return std::string(agent_text::kEntryStart) + std::to_string(index) +
           with_cause(agent_text::kEntryUnreadable, cause);
}

std::optional<std::string> create_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return with_cause(agent_text::kCreateFolderFailed, os_error_text(ec));
    return std::nullopt;
}

std::optional<std::string> unpack_file(zip::ZipEntry& entry, const fs::path& target) {
    // Parents are created here too, so a file entry works even when no folder entry for its parent
    // came before it.
    if (target.has_parent_path()) {
        if (auto failed = create_folder(target.parent_path())) return failed;
    }
    auto file = platform::OutputFile::create(target, platform::OutputFile::Open::Truncate);
    if (!file) return with_cause(agent_text::kCreateFileFailed, file.error());
    std::array<std::uint8_t, kCopyChunk> buffer{};
    while (true) {
        auto read = entry.read(buffer);
        if (!read) return with_cause(agent_text::kUnpackWriteFailed, read.error());
        // A read of zero bytes marks the end of the entry's data.
        if (*read == 0) break;
        if (auto failed = file->write(std::span(buffer.data(), *read))) {
            return with_cause(agent_text::kUnpackWriteFailed, *failed);
        }
    }
    if (auto failed = file->close()) return with_cause(agent_text::kUnpackWriteFailed, *failed);
    // The mode is set only after close, with owner read and write kept, so a read-only entry is
    // still written in full.
    apply_entry_mode(target, entry, 0600);
    return std::nullopt;
}

// Lets everyone who may read the executable also run it.
void make_runnable(const fs::path& executable) {
    std::error_code ec;
    const fs::perms current = fs::status(executable, ec).permissions();
    if (ec) return;
    fs::perms add = fs::perms::owner_exec;
    // Example: rw-r----- becomes rwxr-x---; others get no execute bit because they cannot read.
    if ((current & fs::perms::group_read) != fs::perms::none) add |= fs::perms::group_exec;
    if ((current & fs::perms::others_read) != fs::perms::none) add |= fs::perms::others_exec;
    fs::permissions(executable, add, fs::perm_options::add, ec);
}

[[noreturn]] void fail_and_clean(const ActivationInput& input, std::string message) {
    remove_path_quietly(input.package);
    remove_path_quietly(input.staging);
    fail(std::move(message));
}

// Moves the located folder to the version folder. A folder already there (a reinstall of the
// same version) is moved aside first and put back when the new one cannot take its place, so
// a failed reinstall never leaves the working version deleted. Returns the set-aside folder.
std::optional<fs::path> move_into_place(const ActivationInput& input, const fs::path& located,
                                        const fs::path& version_dir) {
    auto fail_to_place = [&](const std::error_code& ec) {
        fail_and_clean(input, with_cause(agent_text::kMoveIntoPlaceFailed, os_error_text(ec)));
    };
    std::optional<fs::path> aside;
    std::error_code ec;
    if (platform::entry_present(version_dir)) {
        // The set-aside name is the version folder's name plus a temporary suffix, in the same
        // parent folder as the version folder.
        aside = version_dir.parent_path() / (version_dir.filename().string() + platform::temp_suffix());
        fs::rename(version_dir, *aside, ec);
        if (ec) fail_to_place(ec);
    }
    fs::rename(located, version_dir, ec);
    if (ec) {
        if (aside) {
            std::error_code ignored;
            fs::rename(*aside, version_dir, ignored);
        }
        fail_to_place(ec);
    }
    return aside;
}

std::uint64_t now_unix_millis() {
    const std::int64_t millis = process_clock().unix_millis();
    // A clock reading before the Unix epoch gives 0 instead of wrapping to a huge unsigned value.
    return millis < 0 ? 0 : static_cast<std::uint64_t>(millis);
}

// Removes older versions, staging folders and temporary entries; the new version folder stays
// whatever its name holds. An entry that cannot be removed stays without notice.
void sweep_agent_root(const fs::path& root, const std::string& version_dir_name) {
    std::error_code ec;
    fs::directory_iterator it(root, ec);
    if (ec) return;
    std::vector<fs::path> doomed;
    // Paths are collected first and removed after the listing, so nothing is removed while the
    // iterator walks the folder. An iteration error stops the listing, but what was gathered is
    // still removed.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = utf8_lossy(it->path().filename().native());
        if (name == version_dir_name) continue;
        if (name.starts_with("app-") || name.starts_with("staging-") ||
            name.find(".tmp-") != std::string::npos) {
            doomed.push_back(it->path());
        }
    }
    for (const fs::path& path : doomed) remove_path_quietly(path);
}

}  // namespace

std::optional<std::string> extract_agent_zip(ShellApi& shell, const fs::path& package,
                                             const fs::path& staging) {
    auto opened = zip::ZipArchive::open(package);
    // A failure at the file stage means the package could not be opened; any other stage means its
    // contents are not a readable zip.
    if (auto* failure = std::get_if<zip::ArchiveFailure>(&opened)) {
        const bool file_failed = failure->stage == zip::ArchiveFailure::Stage::File;
        return with_cause(file_failed ? agent_text::kOpenPackageFailed : agent_text::kZipUnreadable,
                          failure->description);
    }
    zip::ZipArchive& archive = std::get<zip::ZipArchive>(opened);
    const std::uint64_t count = archive.entry_count();
    for (std::uint64_t i = 0; i < count; ++i) {
        auto entry = archive.open_entry(i);
        if (!entry) return entry_failure(i, entry.error());
        const auto relative = entry->enclosed_path();
        // An entry name that enclosed_path rejects stops the whole extraction.
        if (!relative) return std::string(agent_text::kBadEntryPath) + entry->name() + ")";
        if (entry->is_symlink()) continue;
        const fs::path target = relative->empty() ? staging : staging / *relative;
        if (entry->is_folder()) {
            if (auto failed = create_folder(target)) return failed;
            // Folders keep owner bits 0700 so that unpacking can still create entries inside them.
            apply_entry_mode(target, *entry, 0700);
        } else if (auto failed = unpack_file(*entry, target)) {
            return failed;
        }
        // Progress counts each entry whose loop finishes, e.g. entry index 4 of 10 reports
        // progress_percent(5, 10); skipped symbolic links send none.
        emit_agent_progress(shell, "extract", progress_percent(i + 1, count));
    }
    return std::nullopt;
}

std::optional<fs::path> locate_agent_executable(const fs::path& staging) {
    const std::string exe_name = agent_exe_name();
    std::deque<std::pair<fs::path, int>> queue{{staging, 0}};
    while (!queue.empty()) {
        auto [folder, depth] = std::move(queue.front());
        queue.pop_front();
        // Folders are queued at any depth but listed only up to the limit: with the limit 4,
        // staging/a/b/c/d is listed, and its subfolders, at depth 5, are dropped.
        if (depth > kAgentExeSearchDepth) continue;
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) continue;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const fs::path path = it->path();
            std::error_code kind_ec;
            // The file name must equal the executable name exactly, and the result is the folder
            // holding the file, not the file itself.
            if (fs::is_regular_file(path, kind_ec) && path.filename().native() == exe_name) {
                return folder;
            }
            if (fs::is_directory(path, kind_ec)) queue.emplace_back(path, depth + 1);
        }
    }
    return std::nullopt;
}

void activate_agent_package(const ActivationInput& input) {
    const AgentPaths& paths = input.paths;
    // The own agent child is stopped before anything is unpacked or moved.
    stop_agent_child(paths, kAgentShutdownLimit);
    remove_path_quietly(input.staging);
    emit_agent_progress(input.shell, "extract", 0);

    if (auto failed = extract_agent_zip(input.shell, input.package, input.staging)) {
        fail_and_clean(input, std::move(*failed));
    }
    const auto located = locate_agent_executable(input.staging);
    if (!located) {
        fail_and_clean(input, std::string(agent_text::kExeMissingStart) + agent_exe_name() +
                                  std::string(agent_text::kExeMissingEnd));
    }
    // Execute bits are added before the move, so the version folder is runnable as soon as it
    // appears.
    make_runnable(*located / agent_exe_name());

    const std::string dir_name = "app-" + input.version_id;
    const fs::path version_dir = paths.root / dir_name;
    const auto aside = move_into_place(input, *located, version_dir);

    remove_path_quietly(input.staging);
    remove_path_quietly(input.package);
    if (aside) remove_path_quietly(*aside);

    const Current record{input.version, dir_name, now_unix_millis()};
    // From here on failures use fail, not fail_and_clean: the new version is already in place and
    // the package is already removed.
    if (auto failed = write_current(paths, record)) {
        fail(with_cause(agent_text::kWriteRecordFailed, *failed));
    }
    // The sweep runs only after the record names the new folder, and it skips that folder by name.
    sweep_agent_root(paths.root, dir_name);
    emit_agent_progress(input.shell, "ready", 100);
}

}  // namespace parvel
