/*
 * Gathers the command entries of every feature module into the one list the application registers.
 * Each module returns its own vector, and these are appended in the fixed order of the calls
 * below, so the combined list follows that order.
 */
#include "audio_store/audio_store.hpp"
#include "audio_store/waveform_cache.hpp"
#include "aux_sweep/aux_sweep.hpp"
#include "bridge/bridge_commands.hpp"
#include "clipboard_paths/clipboard_commands.hpp"
#include "http_probe/http_probe.hpp"
#include "image_store/backend_upload.hpp"
#include "image_store/image_store.hpp"
#include "image_store/image_thumbnail.hpp"
#include "lib/dispatcher.hpp"
#include "lib/workflow.hpp"
#include "parvel_agent/agent_commands.hpp"
#include "script_store/script_store.hpp"
#include "video_store/video_jobs.hpp"
#include "video_store/video_poster.hpp"
#include "video_store/video_store.hpp"
#include "window_cmds/window_commands.hpp"
#include "workflow_files/workflow_files.hpp"

namespace parvel {

std::vector<CommandEntry> application_commands() {
    std::vector<CommandEntry> all;
    auto add = [&all](std::vector<CommandEntry> entries) {
        // Each entry is moved out of the module's temporary vector rather than copied.
        for (auto& e : entries) all.push_back(std::move(e));
    };
    // No de-duplication happens here: if two modules give the same command name, both entries end
    // up in the list.
    add(workflow_commands());
    add(window_cmds_commands());
    add(image_store_commands());
    add(video_store_commands());
    add(audio_store_commands());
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
    add(script_store_commands());
    add(aux_sweep_commands());
    return all;
}

}  // namespace parvel
