/*
 * Gathers the command lists of the feature modules into one table and builds one dispatcher over
 * it for the whole process. application_commands joins the lists in a fixed order, and
 * application_dispatcher builds the dispatcher from that table on its first call and keeps it.
 */
#include "app/command_table.hpp"

#include "media/audio/waveform_cache.hpp"
#include "sweep/sweep.hpp"
#include "editor_bridge/bridge_commands.hpp"
#include "clipboard/clipboard_commands.hpp"
#include "http_probe/http_probe.hpp"
#include "media/image/backend_upload.hpp"
#include "media/image/image_thumbnail.hpp"
#include "workflow/workflow.hpp"
#include "agent/agent_commands.hpp"
#include "media/video/video_jobs.hpp"
#include "media/video/video_poster.hpp"
#include "media/media_commands.hpp"
#include "windows/window_commands.hpp"
#include "workflow_files/workflow_files.hpp"

namespace parvel {

std::vector<CommandEntry> application_commands() {
    std::vector<CommandEntry> all;
    // Each list is taken by value and its entries are moved out one by one into the single table.
    auto add = [&all](std::vector<CommandEntry> entries) {
        for (auto& e : entries) all.push_back(std::move(e));
    };
    add(workflow_commands());
    add(window_cmds_commands());
    add(media_store_commands());
    add(image_thumbnail_commands());
    add(backend_upload_commands());
    add(video_poster_commands());
    add(video_job_commands());
    add(waveform_commands());
    add(clipboard_paths_commands());
    add(parvel_agent_commands());
    add(bridge_commands());
    add(http_probe_commands());
    add(workflow_files_commands());
    add(aux_sweep_commands());
    return all;
}

// Never destroyed: a call that a worker takes up while the process ends still finds its command.
const Dispatcher& application_dispatcher() {
    // A function-local static is built once, on the first call, and concurrent first callers wait
    // for that one construction.
    static const auto* dispatcher = new Dispatcher(application_commands());
    return *dispatcher;
}

}  // namespace parvel
