#pragma once
// Temporary files that imports and writers into a folder left behind.
#include <chrono>
#include <filesystem>

namespace parvel {

// Files whose last write lies at least this far back are no import's work in progress.
inline constexpr std::chrono::seconds kStaleTempAge{3601};

// Removes the files of `folder` with a temporary name (".tmp-" within it) last written kStaleTempAge or more before now
// (by the process clock); younger ones, ones dated in the future and everything else stay. A
// folder that cannot be listed, and files that cannot be removed, are passed over.
void remove_stale_temp_files(const std::filesystem::path& folder);

}  // namespace parvel
