#pragma once
// The four media kinds share every rule of storing; what differs between them is one row of the
// kind table (media_kinds.cpp).
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "media/content/content_store.hpp"

namespace parvel {

class ShellApi;
struct UrlImport;
struct MediaKind;

// How a byte saver reads the wished extension.
enum class ExtRule {
    TrimThenDefault,  // trim white space; blank means the default; cut leading dots; lower-case
    LowerThenDefault  // lower-case; cut leading dots; nothing left means the default
};

// The import by path: copies the file at `source_path` into the kind's folder; with
// `expected_md5` (lower-case, or empty) only a copy of that content.
using ImportJob = SavedMedia (*)(const MediaKind& kind, const ShellApi& shell,
                                 std::string_view workflow_id, std::string_view source_path,
                                 std::string_view expected_md5);
// The URL import's job: download, then store with the kind's byte saver.
using DownloadJob = SavedMedia (*)(const MediaKind& kind, const ShellApi& shell,
                                   const UrlImport& import);

struct MediaKind {
    std::string_view folder;  // inside the workflow folder

    std::string_view import_command;  // by path
    std::string_view bytes_command;
    std::string_view url_command;  // empty: the kind has no URL import

    std::string_view import_default_ext;
    std::string_view bytes_default_ext;
    ExtRule bytes_ext_rule;
    std::string_view default_name_stem;   // the display name is "<stem>.<ext>"
    std::string_view empty_data_refusal;  // empty: empty data is stored like any other

    std::string_view create_folder_failed;
    std::string_view save_failed;
    std::string_view save_task;      // "<task>任务失败: " when a save job ends abnormally
    std::string_view download_task;  // the same for a URL import

    ImportJob import;
    DownloadJob download;
    bool url_reads_name;          // whether the URL import takes a `name` key
    std::uint64_t download_limit;  // for kinds whose download is download_media

    StoreMessages messages() const { return {create_folder_failed, save_failed}; }
};

// The arguments of a URL import.
struct UrlImport {
    std::string workflow_id;
    std::string url;
    std::string ext;
    std::string name;  // empty when the kind reads no name
    // The time the caller has left for the download, when it gives one: the download stops then.
    std::optional<std::chrono::milliseconds> time_left;
};

enum class MediaKindId { Image, Video, Audio, Script };

const MediaKind& media_kind(MediaKindId id);
// Every kind, in the order of MediaKindId.
std::span<const MediaKind> media_kinds();

}  // namespace parvel
