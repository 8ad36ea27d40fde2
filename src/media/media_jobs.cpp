/*
 * Holds the store jobs shared by the media kinds. Each job resolves the kind's folder inside the
 * workflow folder and stores content under its MD5 name. It then answers a SavedMedia with digest,
 * extension, path text, display name and size. A by-path import takes its extension and display
 * name from the source path. Byte saves, including URL downloads, go through store_media_bytes for
 * the empty-data rule and the extension and name rules.
 */
#include "media/media_jobs.hpp"

#include "kit/error.hpp"
#include "workflow/workflow.hpp"
#include "media/media_names.hpp"
#include "media/url_fetch.hpp"

namespace parvel {

std::filesystem::path media_folder(const MediaKind& kind, const ShellApi& shell,
                                   std::string_view workflow_id) {
    return workflow_dir(shell, workflow_id) / kind.folder;
}

SavedMedia import_media_file(const MediaKind& kind, const ShellApi& shell,
                             std::string_view workflow_id, std::string_view source_path,
                             std::string_view expected_md5) {
    // The extension comes from the source file's name, falling back to the kind's import default,
    // and is not checked against a character set here.
    const std::string ext = extension_of_path(source_path, kind.import_default_ext);
    const StoredFile stored =
        import_file_by_md5(media_folder(kind, shell, workflow_id),
                           std::filesystem::path(source_path), ext, kind.messages(), expected_md5);
    // The display name is the source path's last component, so a path ending in ".." gives an
    // empty name.
    return {stored.md5, ext, path_to_utf8_lossy(stored.path), last_name_component(source_path),
            stored.size};
}

SavedMedia store_media_bytes(const MediaKind& kind, const ShellApi& shell,
                             std::string_view workflow_id, const ContentPieces& content,
                             std::string_view ext, std::string_view name) {
    bool empty = true;
    // Zero pieces or only empty pieces both count as empty.
    for (const auto& piece : content.pieces) empty = empty && piece.empty();
    // Kinds with no refusal text store empty data like any other content.
    if (empty && !kind.empty_data_refusal.empty()) fail(std::string(kind.empty_data_refusal));

    // The extension is chosen and validated before anything is written, so an invalid one leaves
    // no file behind.
    const std::string stored_ext = bytes_extension(kind, ext);
    const StoredFile stored = store_bytes_by_md5(media_folder(kind, shell, workflow_id), content,
                                                 stored_ext, kind.messages());
    return {stored.md5, stored_ext, path_to_utf8_lossy(stored.path),
            bytes_display_name(name, stored_ext, kind.default_name_stem), stored.size};
}

SavedMedia store_media_bytes(const MediaKind& kind, const ShellApi& shell,
                             std::string_view workflow_id, std::span<const std::uint8_t> data,
                             std::string_view ext, std::string_view name) {
    // The span is wrapped as a single content piece.
    return store_media_bytes(kind, shell, workflow_id, ContentPieces{{data}, {}}, ext, name);
}

SavedMedia download_media(const MediaKind& kind, const ShellApi& shell, const UrlImport& import) {
    // The body is fully downloaded within the kind's download_limit before the empty check runs.
    // An empty answer for a kind that refuses empty data therefore fails after the download.
    const DownloadedBody body = fetch_url_bytes(
        import.url, kind.download_limit, bounded_timeout(kMediaFetchTimeout, import.time_left));
    return store_media_bytes(kind, shell, import.workflow_id, body.content(), import.ext,
                             import.name);
}

}  // namespace parvel
