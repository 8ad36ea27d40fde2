#pragma once
// Brings the user's data over from the product's earlier name: the data folder
// "com.norvane.aiparvel" beside ours, and the two store files with their earlier names.
#include <filesystem>
#include <functional>
#include <system_error>

#include "app/diagnostics.hpp"

namespace parvel {

struct MigrationOps {
    LineSink print = stderr_line;
    // Moving the legacy folder into place; tests make it fail to reach the copy.
    std::function<void(const std::filesystem::path&, const std::filesystem::path&, std::error_code&)> rename =
        [](const auto& from, const auto& to, std::error_code& ec) { std::filesystem::rename(from, to, ec); };
};

// Moves the legacy data folder into place when ours is missing or empty: by rename, else by a
// copy that is assembled beside it and renamed into place only when complete. Returns false when
// the store renames must be skipped (the data folder's name does not allow a legacy folder).
bool migrate_legacy_data_dir(const std::filesystem::path& data_dir, const MigrationOps& ops = {});

// Gives the two store files their current names when only the earlier ones exist.
void rename_legacy_stores(const std::filesystem::path& data_dir, const LineSink& print = stderr_line);

// Copies a folder tree; existing files at the target are kept. Symbolic links are copied as
// links, never followed. False at the first failure (after its "[migrate]" line).
bool copy_dir_recursive(const std::filesystem::path& source, const std::filesystem::path& target,
                        const LineSink& print = stderr_line);

}  // namespace parvel
