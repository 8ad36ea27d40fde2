#pragma once
// The jobs that put media into a workflow's media folder, shared by the kinds.
#include <span>
#include <string_view>

#include "media/content/content_store.hpp"
#include "media/media_kind.hpp"

namespace parvel {

class ShellApi;

// The kind's folder inside the workflow folder.
std::filesystem::path media_folder(const MediaKind& kind, const ShellApi& shell,
                                   std::string_view workflow_id);

// Imports the file at `source_path` by copy under its MD5 name; with `expected_md5`, only a copy
// of that content.
SavedMedia import_media_file(const MediaKind& kind, const ShellApi& shell,
                             std::string_view workflow_id, std::string_view source_path,
                             std::string_view expected_md5);

// The byte saver of a kind: refuses empty data where the kind does, chooses the extension and
// display name, and stores the content under its MD5 name. `size` is the content's length.
SavedMedia store_media_bytes(const MediaKind& kind, const ShellApi& shell,
                             std::string_view workflow_id, const ContentPieces& content,
                             std::string_view ext, std::string_view name);
SavedMedia store_media_bytes(const MediaKind& kind, const ShellApi& shell,
                             std::string_view workflow_id, std::span<const std::uint8_t> data,
                             std::string_view ext, std::string_view name);

// The URL import of audio and video: downloads at most the kind's limit (fetch_url_bytes) and
// stores the body with the kind's byte saver.
SavedMedia download_media(const MediaKind& kind, const ShellApi& shell, const UrlImport& import);

}  // namespace parvel
