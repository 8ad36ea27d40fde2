#include "lib/dispatcher.hpp"
#include "lib/workflow.hpp"
#include "workflow_files/workflow_files.hpp"

namespace parvel {

std::vector<CommandEntry> application_commands() {
    std::vector<CommandEntry> all;
    auto add = [&all](std::vector<CommandEntry> entries) {
        for (auto& e : entries) all.push_back(std::move(e));
    };
    add(workflow_commands());
    add(workflow_files_commands());
    return all;
}

}  // namespace parvel
