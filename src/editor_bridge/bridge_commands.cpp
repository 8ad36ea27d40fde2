/*
 * Registers two task commands that open media in an external editor through the bridge program.
 * open_in_resolve reads the project name and three media lists and validates them. Inside its job
 * it then locates the bridge program, builds the JSON payload and environment, and runs it.
 * open_in_jianying runs the program with only an optional editor path. Both jobs go through
 * run_bridge_job, which decides how exceptions reach the caller.
 */
#include "editor_bridge/bridge_commands.hpp"

#include <optional>

#include "editor_bridge/bridge_env.hpp"
#include "editor_bridge/bridge_locate.hpp"
#include "editor_bridge/messages.hpp"
#include "editor_bridge/bridge_runner.hpp"
#include "kit/text.hpp"
#include "shell/shell_api.hpp"

namespace parvel {

namespace {

const std::vector<std::string_view> kMediaFields{"md5", "name", "path"};

BridgeMedia read_media(const RecordReader& r) {
    return {r.text("md5"), r.text("name"), r.text("path")};
}

std::vector<BridgeMedia> read_media_list(const Args& args, std::string_view key) {
    return args.record_list<BridgeMedia>(key, kMediaFields, read_media);
}

// Runs an editor command's blocking job; an abnormal end reads "任务线程出错: <cause>".
template <class F>
Json run_bridge_job(F&& job) {
    // A CommandError passes through untouched; any other std::exception has its what() joined to
    // kJobFailed by with_cause, and anything else gets a fixed cause.
    try {
        return job();
    } catch (const CommandError&) {
        throw;
    } catch (const std::exception& e) {
        fail(with_cause(editor_bridge_text::kJobFailed, e.what()));
    } catch (...) {
        fail(with_cause(editor_bridge_text::kJobFailed, "the job ended abnormally"));
    }
}

// A name that is empty after trimming Unicode whitespace fails with a message built from five
// fragments around Resolve's label.
void check_project_named(std::string_view project) {
    if (!trim_unicode_ws(project).empty()) return;
    std::string text(editor_bridge_text::kUnnamedProjectHead);
    text += bridge_label(BridgeTarget::Resolve);
    text += editor_bridge_text::kUnnamedProjectMiddle;
    text += editor_bridge_text::kProjectWord;
    text += editor_bridge_text::kUnnamedProjectTail;
    fail(std::move(text));
}

// A name becomes a file name on the editor's side: not blank, no folder separators.
void check_media_names(const std::vector<BridgeMedia>& items, std::string_view list_label) {
    for (const auto& item : items) {
        // A name passes only if it is not blank and holds neither '/' nor '\\'. The first failing
        // item ends the check, so 'clips/a.mp4' in videos fails with the videos label and that
        // name.
        if (!trim_unicode_ws(item.name).empty() &&
            item.name.find_first_of("/\\") == std::string::npos) {
            continue;
        }
        std::string text(list_label);
        text += editor_bridge_text::kBadMediaName;
        text += item.name;
        fail(std::move(text));
    }
}

Json media_json(const BridgeMedia& item) {
    return Json{{"md5", item.md5}, {"name", item.name}, {"path", item.path}};
}

Json media_list_json(const std::vector<BridgeMedia>& items) {
    Json list = Json::array();
    for (const auto& item : items) list.push_back(media_json(item));
    return list;
}

// Without a payload the runner gives the program a null standard input and no --json arguments.
Reply open_in_jianying(CommandCall& call) {
    const std::optional<std::string> editor = call.args.optional_text("jianyingExe");
    return run_bridge_job([&] {
        const auto program = find_bridge_exe(call.shell.resource_dir());
        const BridgeEnv env = bridge_env(BridgeTarget::Jianying, editor);
        return bridge_result_json(run_bridge(program, BridgeTarget::Jianying, std::nullopt, env));
    });
}

Reply open_in_resolve(CommandCall& call) {
    const std::string project = call.args.text("project");
    const auto videos = read_media_list(call.args, "videos");
    const auto images = read_media_list(call.args, "images");
    const auto audios = read_media_list(call.args, "audios");
    const std::optional<std::string> editor = call.args.optional_text("resolveExe");

    // These checks run before run_bridge_job, so a bad argument fails the call without looking for
    // or starting the bridge program.
    check_project_named(project);
    check_media_names(videos, editor_bridge_text::kVideosLabel);
    check_media_names(images, editor_bridge_text::kImagesLabel);
    check_media_names(audios, editor_bridge_text::kAudiosLabel);

    return run_bridge_job([&] {
        const auto program = find_bridge_exe(call.shell.resource_dir());
        std::string payload;
        try {
            // The trimmed name goes into the payload; an exception while serialising becomes
            // kPayloadFailed with its cause.
            payload = resolve_payload(trim_unicode_ws(project), videos, images, audios);
        } catch (const std::exception& e) {
            fail(with_cause(editor_bridge_text::kPayloadFailed, e.what()));
        }
        const BridgeEnv env = bridge_env(BridgeTarget::Resolve, editor);
        return bridge_result_json(run_bridge(program, BridgeTarget::Resolve, payload, env));
    });
}

}  // namespace

std::string resolve_payload(std::string_view project, const std::vector<BridgeMedia>& videos,
                            const std::vector<BridgeMedia>& images,
                            const std::vector<BridgeMedia>& audios) {
    // Each list keeps its input order, and an empty list is written as [] because media_list_json
    // starts from Json::array().
    const Json payload{{"project", std::string(project)},
                       {"videos", media_list_json(videos)},
                       {"images", media_list_json(images)},
                       {"audios", media_list_json(audios)}};
    return to_json_text(payload);
}

// Both run as tasks because each job blocks until the bridge program ends or its time limit
// passes.
std::vector<CommandEntry> bridge_commands() {
    return {
        {"open_in_jianying", RunMode::Task, open_in_jianying},
        {"open_in_resolve", RunMode::Task, open_in_resolve},
    };
}

}  // namespace parvel
