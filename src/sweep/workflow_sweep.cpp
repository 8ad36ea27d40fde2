/*
 * Cleans one workflow's folder: stale temporary files go first, then unkept scripts move to the
 * trash, then orphaned thumbnails and waveform caches are deleted. Each step lists its folder
 * once, passes each entry through spared and old_enough, and adds its count and listed size to the
 * shared AuxSweepResult.
 */
#include "sweep/workflow_sweep.hpp"

#include <filesystem>
#include <system_error>

#include "sweep/trash.hpp"
#include "kit/clock.hpp"
#include "workflow/workflow.hpp"
#include "platform/file_access.hpp"
#include "platform/folder_listing.hpp"
#include "media/script/stale_temp_files.hpp"
#include "shell/shell_api.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;
using platform::FolderEntry;

// A regular file (not a folder, not a link) last written at least kSweepMinimumAge ago.
bool old_enough(const FolderEntry& entry) {
    if (entry.kind != FolderEntry::Kind::File) return false;
    const auto now = process_clock().now();
    // A modification time after now fails the first test, so a file dated in the future is never
    // old enough and the subtraction never goes negative.
    return entry.modified <= now && now - entry.modified >= kSweepMinimumAge;
}

// Files without an MD5 name, kept ones and (for derived files) those of stored media stay.
bool spared(const std::optional<std::string>& md5, const Md5Set& keep, const Md5Set* media) {
    // With no media set (scripts), only the keep set spares a file.
    return !md5 || keep.contains(*md5) || (media != nullptr && media->contains(*md5));
}

void move_scripts_to_trash(const fs::path& scripts, const fs::path& trash_root,
                           std::string_view workflow_id, const Md5Set& keep,
                           AuxSweepResult& result) {
    const auto entries = platform::list_folder(scripts);
    if (!entries) return;
    for (const auto& entry : *entries) {
        // Names starting with "." are passed over without a look at their MD5.
        if (entry.name.starts_with('.')) continue;
        if (spared(md5_from_file_name(entry.name), keep, nullptr) || !old_enough(entry)) continue;
        // The path is worked out again for each file, so scripts moved in one sweep can land in
        // different second folders when the clock ticks between them.
        const fs::path folder = trash_scripts_folder(trash_root, workflow_id);
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) continue;
        if (!move_to_trash(scripts / entry.name, folder, entry.name)) continue;
        result.scripts_moved += 1;
        result.bytes += entry.size;
    }
}

void delete_orphan_thumbnails(const fs::path& workflow, const Md5Set& keep,
                              AuxSweepResult& result) {
    // A thumbnail is spared when its MD5 names a stored image or video.
    Md5Set media = collect_media_md5s(workflow / "images", false);
    media.merge(collect_media_md5s(workflow / "videos", false));
    const fs::path thumbs = workflow / "thumbs";
    const auto entries = platform::list_folder(thumbs);
    if (!entries) return;
    for (const auto& entry : *entries) {
        if (spared(md5_from_file_name(entry.name), keep, &media) || !old_enough(entry)) continue;
        // A deletion that fails is neither counted nor added to the bytes.
        if (platform::remove_file(thumbs / entry.name) != 0) continue;
        result.thumbs_deleted += 1;
        result.bytes += entry.size;
    }
}

void delete_orphan_waveforms(const fs::path& workflow, const Md5Set& keep, AuxSweepResult& result) {
    const fs::path audio = workflow / "audio";
    const Md5Set sounds = collect_media_md5s(audio, true);
    const auto entries = platform::list_folder(audio);
    if (!entries) return;
    for (const auto& entry : *entries) {
        // Only entries with the waveform suffix are judged; the audio files in the same folder are
        // never deleted here.
        if (!has_waveform_suffix(entry.name)) continue;
        if (spared(md5_from_file_name(entry.name), keep, &sounds) || !old_enough(entry)) continue;
        if (platform::remove_file(audio / entry.name) != 0) continue;
        result.waveforms_deleted += 1;
        result.bytes += entry.size;
    }
}

}  // namespace

AuxSweepResult sweep_workflow_folders(const ShellApi& shell, std::string_view workflow_id,
                                      const Md5Set& keep) {
    AuxSweepResult result;
    // Without a data folder there is no trash, and the workflow folder would be a stand-in.
    const auto data = shell.app_data_dir();
    // Without a data folder the answer is a result with every count at zero.
    if (!data) return result;
    const fs::path workflow = workflow_dir(shell, workflow_id);
    // What a crash left half written is no medium, and would otherwise stay for good.
    for (const char* folder : {"scripts", "images", "videos", "audio", "thumbs"}) {
        remove_stale_temp_files(workflow / folder);
    }
    // The trash root is the "trash" folder in the data folder, the same one expire_trash empties.
    move_scripts_to_trash(workflow / "scripts", *data / "trash", workflow_id, keep, result);
    delete_orphan_thumbnails(workflow, keep, result);
    delete_orphan_waveforms(workflow, keep, result);
    return result;
}

}  // namespace parvel
