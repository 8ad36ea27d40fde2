#pragma once
// The scripts of a workflow: text files stored once under the MD5 of their content in the
// workflow's "scripts" folder, the way the media library stores media.
#include <vector>

#include "command/command.hpp"

namespace parvel {

// save_script (a file by its path) and save_script_bytes (text handed over as bytes).
std::vector<CommandEntry> script_store_commands();

}  // namespace parvel
