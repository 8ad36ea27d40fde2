#include "media/media_commands.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>

#include "kit/digest.hpp"
#include "kit/error.hpp"
#include "kit/text.hpp"
#include "workflow/workflow.hpp"
#include "media/media_jobs.hpp"
#include "media/media_names.hpp"

namespace parvel {
namespace {

// The digest a caller may name, so that a file of other content never reaches the folder.
std::string expected_md5_of(const std::optional<std::string>& given) {
    if (!given) return {};
    if (!is_md5_hex(*given)) fail("非法的 md5");
    return ascii_lower(*given);
}

Reply save_by_path(const MediaKind& kind, CommandCall& call) {
    const std::string workflow_id = call.args.text("workflowId");
    const std::string source_path = call.args.text("sourcePath");
    const std::optional<std::string> given_md5 = call.args.optional_text("expectedMd5");
    require_workflow_id(workflow_id);
    const std::string expected_md5 = expected_md5_of(given_md5);
    return run_job(kind.save_task, [&] {
        return serialize_saved_media(
            kind.import(kind, call.shell, workflow_id, source_path, expected_md5));
    });
}

Reply save_bytes(const MediaKind& kind, CommandCall& call) {
    const std::string workflow_id = call.args.text("workflowId");
    // The store takes the MD5 while it writes the bytes.
    const Bytes bytes = call.args.bytes("bytes");
    const std::string ext = call.args.text("ext");
    const std::string name = call.args.text("name");
    require_workflow_id(workflow_id);
    return run_job(kind.save_task, [&] {
        return serialize_saved_media(
            store_media_bytes(kind, call.shell, workflow_id,
                              ContentPieces{{bytes}, {}}, ext, name));
    });
}

// The time the page has left for a download, when it names one.
std::optional<std::chrono::milliseconds> time_left_of(const std::optional<double>& given) {
    if (!given) return std::nullopt;
    if (!std::isfinite(*given) || *given <= 0) fail("非法的 timeoutMs");
    // Beyond a day it makes no difference: every download gives up sooner on its own.
    constexpr double kDayMs = 86'400'000;
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(*given, kDayMs)));
}

Reply save_from_url(const MediaKind& kind, CommandCall& call) {
    UrlImport import;
    import.workflow_id = call.args.text("workflowId");
    import.url = call.args.text("url");
    import.ext = call.args.text("ext");
    if (kind.url_reads_name) import.name = call.args.text("name");
    import.time_left = time_left_of(call.args.optional_number("timeoutMs"));
    require_workflow_id(import.workflow_id);
    // An extension the saver would refuse is refused before anything is downloaded.
    bytes_extension(kind, import.ext);
    return run_job(kind.download_task,
                   [&] { return serialize_saved_media(kind.download(kind, call.shell, import)); });
}

}  // namespace

std::vector<CommandEntry> media_commands(const MediaKind& kind) {
    std::vector<CommandEntry> commands = {
        {kind.import_command, RunMode::Task,
         [&kind](CommandCall& call) { return save_by_path(kind, call); }},
        {kind.bytes_command, RunMode::Task,
         [&kind](CommandCall& call) { return save_bytes(kind, call); }},
    };
    if (!kind.url_command.empty()) {
        commands.push_back({kind.url_command, RunMode::Task,
                            [&kind](CommandCall& call) { return save_from_url(kind, call); }});
    }
    return commands;
}

std::vector<CommandEntry> media_store_commands() {
    std::vector<CommandEntry> all;
    for (const MediaKind& kind : media_kinds()) {
        for (auto& entry : media_commands(kind)) all.push_back(std::move(entry));
    }
    return all;
}

}  // namespace parvel
