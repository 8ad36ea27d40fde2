#pragma once
// The clipboard commands: write_clipboard_payload, write_clipboard_file_paths,
// read_clipboard_payload, read_clipboard_file_paths and read_clipboard_text.
#include <vector>

#include "command/command.hpp"

namespace parvel {

std::vector<CommandEntry> clipboard_paths_commands();

}  // namespace parvel
