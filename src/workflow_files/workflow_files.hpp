#pragma once
// Commands that read, measure, copy and delete files and remove whole workflows.
#include <vector>

#include "command/command.hpp"

namespace parvel {

// read_text_file, read_text_range, file_sizes, text_block_index, text_link_definitions,
// delete_media_file, delete_script_file, copy_media_file, remove_workflow and back_up_canvas_file.
std::vector<CommandEntry> workflow_files_commands();

}  // namespace parvel
