#include "audio_store/audio_store.hpp"
#include "clipboard_paths/clipboard_commands.hpp"
#include "image_store/image_store.hpp"
#include "lib/dispatcher.hpp"
#include "lib/workflow.hpp"
#include "video_store/video_store.hpp"

namespace parvel {

std::vector<CommandEntry> application_commands() {
    std::vector<CommandEntry> all;
    auto add = [&all](std::vector<CommandEntry> entries) {
        for (auto& e : entries) all.push_back(std::move(e));
    };
    add(workflow_commands());
    add(image_store_commands());
    add(video_store_commands());
    add(audio_store_commands());
    add(clipboard_paths_commands());
    return all;
}

}  // namespace parvel
