#pragma once
// open_in_jianying and open_in_resolve: the page's way to the external editors.
#include <string>
#include <string_view>
#include <vector>

#include "command/command.hpp"

namespace parvel {

// One media item handed to DaVinci Resolve.
struct BridgeMedia {
    std::string md5;
    std::string name;
    std::string path;
};

// The compact JSON that open_in_resolve writes to the bridge program's standard input:
// {"project":…,"videos":[…],"images":[…],"audios":[…]}, items as {"md5","name","path"}.
std::string resolve_payload(std::string_view project, const std::vector<BridgeMedia>& videos,
                            const std::vector<BridgeMedia>& images,
                            const std::vector<BridgeMedia>& audios);

std::vector<CommandEntry> bridge_commands();

}  // namespace parvel
