#pragma once
// Staging: handed-over files get their display names inside the data folder's
// "clipboard/stage", as hard links to the stored files or, failing that, as copies, so other
// programs receive "My Photo.jpg" rather than a content-addressed name.
#include <optional>
#include <string>
#include <vector>

#include "clipboard/clipboard_file.hpp"

namespace parvel {

class ShellApi;

struct DisplayName {
    std::string stem;                      // at most 100 characters
    std::optional<std::string> extension;  // the source's own, case kept

    // The name for the n-th file of this display name: "stem", then "stem (2)" and so on.
    std::string file_name(int clash_number = 1) const;
};

// The display name of a file: its given name cleaned for any file system (reserved device
// names, forbidden characters, trailing dots and blanks), else the source file's stem.
DisplayName display_name_of(const ClipboardFile& file);

// Empties the staging folder, then stages each file; one path per file in order: the staged
// path, or the file's own path when it could not be staged. Never fails.
std::vector<std::string> stage_clipboard_files(const ShellApi& shell,
                                               const std::vector<ClipboardFile>& files);

}  // namespace parvel
