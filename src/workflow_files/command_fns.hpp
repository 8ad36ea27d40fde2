#pragma once
// The command functions of this module, gathered into its table by workflow_files.cpp.
#include "command/command.hpp"

namespace parvel::workflow_files {

Reply read_text_file(CommandCall& call);
Reply read_text_range(CommandCall& call);
Reply file_sizes(CommandCall& call);
Reply text_block_index(CommandCall& call);
Reply text_link_definitions(CommandCall& call);
Reply delete_media_file(CommandCall& call);
Reply delete_script_file(CommandCall& call);
Reply copy_media_file(CommandCall& call);
Reply remove_workflow(CommandCall& call);
Reply back_up_canvas_file(CommandCall& call);

}  // namespace parvel::workflow_files
