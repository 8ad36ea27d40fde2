#include "media/script/script_store.hpp"

#include <filesystem>
#include <system_error>

#include "kit/os_error.hpp"
#include "workflow/workflow.hpp"
#include "media/media_jobs.hpp"
#include "media/media_kind.hpp"
#include "media/script/stale_temp_files.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;

// Scripts are stored by the media library's rules, with texts of their own.
const MediaKind& script_kind() {
    static const MediaKind kind{
        .folder = "scripts",
        .import_command = "save_script",
        .bytes_command = "save_script_bytes",
        .url_command = "",
        .import_default_ext = "txt",
        .bytes_default_ext = "txt",
        .bytes_ext_rule = ExtRule::TrimThenDefault,
        .default_name_stem = "script",
        .empty_data_refusal = "文本数据为空",
        .create_folder_failed = "创建文本目录失败",
        .save_failed = "保存文本失败",
        .save_task = "文本保存",
        .download_task = "",
        .url_reads_name = false,
        .download = nullptr,
    };
    return kind;
}

constexpr std::string_view kNotRegularFile = "not a regular file";

SavedMedia import_script(const ShellApi& shell, const std::string& workflow_id,
                         const std::string& source_path) {
    const MediaKind& kind = script_kind();
    const fs::path folder = media_folder(kind, shell, workflow_id);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) fail(with_cause(kind.create_folder_failed, os_error_text(ec)));
    remove_stale_temp_files(folder);
    // A FIFO or a device would hold the copy forever.
    const auto status = fs::status(source_path, ec);
    if (!ec && !fs::is_regular_file(status)) fail(with_cause(kind.save_failed, kNotRegularFile));
    return import_media_file(kind, shell, workflow_id, source_path);
}

Reply save_script(CommandCall& call) {
    const std::string workflow_id = call.args.text("workflowId");
    const std::string source_path = call.args.text("sourcePath");
    require_workflow_id(workflow_id);
    return run_job(script_kind().save_task, [&]() -> Reply {
        return serialize_saved_media(import_script(call.shell, workflow_id, source_path));
    });
}

Reply save_script_bytes(CommandCall& call) {
    const std::string workflow_id = call.args.text("workflowId");
    // The MD5 is taken while the bytes are read, so storing them adds little.
    const auto bytes = call.args.bytes_with_md5("bytes");
    const std::string ext = call.args.text("ext");
    const std::string name = call.args.text("name");
    require_workflow_id(workflow_id);
    return run_job(script_kind().save_task, [&]() -> Reply {
        return serialize_saved_media(
            store_media_bytes(script_kind(), call.shell, workflow_id,
                              ContentPieces{{bytes.first}, bytes.second}, ext, name));
    });
}

}  // namespace

std::vector<CommandEntry> script_store_commands() {
    return {
        {"save_script", RunMode::Task, save_script},
        {"save_script_bytes", RunMode::Task, save_script_bytes},
    };
}

}  // namespace parvel
