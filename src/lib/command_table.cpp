#include "clipboard_paths/clipboard_commands.hpp"
#include "lib/dispatcher.hpp"
#include "lib/workflow.hpp"

namespace parvel {

std::vector<CommandEntry> application_commands() {
    std::vector<CommandEntry> all;
    auto add = [&all](std::vector<CommandEntry> entries) {
        for (auto& e : entries) all.push_back(std::move(e));
    };
    add(workflow_commands());
    add(clipboard_paths_commands());
    return all;
}

}  // namespace parvel
