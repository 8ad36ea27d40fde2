/*
 * Defines the audio media kind: a static table of folder, command names, default extensions and
 * messages. The shared media code turns this table into the save, bytes and URL commands. A URL
 * download is fetched with a size limit and then stored like any other bytes.
 */
#include "media/audio/audio_store.hpp"

#include "media/media_commands.hpp"
#include "media/media_jobs.hpp"
#include "media/url_fetch.hpp"

namespace parvel {
namespace {

// This is 500 × 1024 × 1024 = 524,288,000 bytes, the limit passed to the URL fetch.
constexpr std::uint64_t kDownloadLimit = 500ull * 1024 * 1024;

SavedMedia download_audio(const ShellApi& shell, const UrlImport& import) {
    // The fetched body then takes the same storing path as bytes sent directly by the page.
    const DownloadedBody body = fetch_url_bytes(import.url, kDownloadLimit);
    return store_media_bytes(audio_kind(), shell, import.workflow_id, body.content(), import.ext,
                             import.name);
}

}  // namespace

const MediaKind& audio_kind() {
    // The table is built once on the first call, with static initialisation that is thread-safe,
    // and returned by reference, so every audio command shares it.
    static const MediaKind kind{
        .folder = "audio",
        .import_command = "save_audio",
        .bytes_command = "save_audio_bytes",
        .url_command = "save_audio_from_url",
        .import_default_ext = "mp3",
        .bytes_default_ext = "m4a",
        .bytes_ext_rule = ExtRule::TrimThenDefault,
        .default_name_stem = "generated",
        .empty_data_refusal = "音频数据为空",
        .create_folder_failed = "创建音频目录失败",
        .save_failed = "保存音频失败",
        .save_task = "音频保存",
        .download_task = "音频下载",
        .url_reads_name = true,
        .download = download_audio,
    };
    return kind;
}

std::vector<CommandEntry> audio_store_commands() {
    return media_commands(audio_kind());
}

SavedMedia store_audio_bytes(const ShellApi& shell, std::string_view workflow_id,
                             std::span<const std::uint8_t> data, std::string_view ext,
                             std::string_view name) {
    // Uses the same audio table as the commands, so direct callers get the same folder, defaults
    // and messages.
    return store_media_bytes(audio_kind(), shell, workflow_id, data, ext, name);
}

}  // namespace parvel
