#pragma once
// Files that must survive a crash or a power cut whole: written beside their target, flushed to
// disk and renamed over it, so a reader finds the old content or the new, never a part.
#include <filesystem>
#include <string_view>

namespace parvel::platform {

// Replaces `target` with `content`; the new file gets `mode`. Throws CommandError
// "<action>: <cause>" and leaves the old file as it was.
void replace_file_durably(const std::filesystem::path& target, std::string_view content, int mode,
                          std::string_view action);

// Flushes a folder's entries (a rename into it) to disk; false when that failed.
bool sync_directory(const std::filesystem::path& dir);

// Creates the folder (and its parents) when missing and makes it readable by its owner only.
// Throws CommandError "<action>: <cause>".
void ensure_private_directory(const std::filesystem::path& dir, std::string_view action);

}  // namespace parvel::platform
