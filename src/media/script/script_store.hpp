#pragma once
// What scripts store differently from the other kinds: text files imported by path must be
// regular files, and stale temporary files are cleared first.
#include <string_view>

#include "media/content/content_store.hpp"
#include "media/media_kind.hpp"

namespace parvel {

class ShellApi;

// The import by path of `save_script`.
SavedMedia import_script(const MediaKind& kind, const ShellApi& shell, std::string_view workflow_id,
                         std::string_view source_path, std::string_view expected_md5);

}  // namespace parvel
