#pragma once
// Workflow identity and the folder each workflow owns.
#include <filesystem>
#include <string_view>
#include <vector>

#include "command/command.hpp"

namespace parvel {

class ShellApi;

// "wf-" then ASCII digits, 4 to 63 bytes in all; tested exactly as received.
bool is_valid_workflow_id(std::string_view id);

// Fails with "非法的 workflow_id" unless the id is valid.
void require_workflow_id(std::string_view id);

// The data folder joined with "canvases" and the id; the temporary folder's "parvel2-data"
// stands in when the data folder cannot be resolved. Creates nothing; callers check the id.
std::filesystem::path workflow_dir(const ShellApi& shell, std::string_view workflow_id);

// `workflow_exists`, `get_app_data_dir` and `greet`.
std::vector<CommandEntry> workflow_commands();

}  // namespace parvel
