#include "audio_store/waveform_cache.hpp"
#include "image_store/image_thumbnail.hpp"
#include "lib/dispatcher.hpp"
#include "lib/workflow.hpp"
#include "video_store/video_poster.hpp"

namespace parvel {

std::vector<CommandEntry> application_commands() {
    std::vector<CommandEntry> all;
    auto add = [&all](std::vector<CommandEntry> entries) {
        for (auto& e : entries) all.push_back(std::move(e));
    };
    add(workflow_commands());
    add(image_thumbnail_commands());
    add(video_poster_commands());
    add(waveform_commands());
    return all;
}

}  // namespace parvel
