/*
 * Clears a folder of temporary files old enough to be left-overs: it lists the folder and removes
 * each stale match.
 */
#include "media/script/stale_temp_files.hpp"

#include "kit/clock.hpp"
#include "platform/temp_file.hpp"
#include "platform/file_access.hpp"
#include "platform/folder_listing.hpp"

namespace parvel {

void remove_stale_temp_files(const std::filesystem::path& folder) {
    auto entries = platform::list_folder(folder);
    if (!entries) return;
    for (const auto& entry : *entries) {
        if (!platform::is_temp_file_name(entry.name)) continue;
        // The clock is read for each entry, so every file is compared with the time the loop
        // reaches it.
        const auto now = process_clock().now();
        if (entry.modified > now || now - entry.modified < kStaleTempAge) continue;
        platform::remove_file(folder / entry.name);
    }
}

}  // namespace parvel
