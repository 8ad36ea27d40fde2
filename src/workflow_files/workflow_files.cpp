/*
 * Registers the ten workflow-file commands, pairing each command name with its handler from
 * command_fns.hpp. Every entry runs in RunMode::Task.
 */
#include "workflow_files/workflow_files.hpp"

#include "workflow_files/command_fns.hpp"

namespace parvel {

std::vector<CommandEntry> workflow_files_commands() {
    using namespace workflow_files;
    // Each entry is a name, a run mode and a handler. Adding a command means declaring its handler
    // in command_fns.hpp and listing it here.
    return {
        {"read_text_file", RunMode::Task, read_text_file},
        {"read_text_range", RunMode::Task, read_text_range},
        {"file_sizes", RunMode::Task, file_sizes},
        {"text_block_index", RunMode::Task, text_block_index},
        {"text_link_definitions", RunMode::Task, text_link_definitions},
        {"delete_media_file", RunMode::Task, delete_media_file},
        {"delete_script_file", RunMode::Task, delete_script_file},
        {"copy_media_file", RunMode::Task, copy_media_file},
        {"remove_workflow", RunMode::Task, remove_workflow},
        {"back_up_canvas_file", RunMode::Task, back_up_canvas_file},
    };
}

}  // namespace parvel
