#pragma once
// Housekeeping of a workflow: scripts nothing refers to go to a dated trash, thumbnails and
// waveform caches of media that are gone are deleted, and week-old trash is emptied.
#include <vector>

#include "command/command.hpp"

namespace parvel {

// sweep_workflow_aux.
std::vector<CommandEntry> aux_sweep_commands();

}  // namespace parvel
