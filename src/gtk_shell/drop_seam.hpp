#pragma once
// Test seam, compiled only into builds with test seams: file drops injected into windows as if
// another program had dragged them there. When PARVEL_TEST_DROP_SCRIPT names a path, a named
// pipe is made there (unless one is there) and each line written to it is played as one drop:
//   {"window": "main", "paths": ["/abs/a.png", ...], "x": 120, "y": 80}
// (x, y in physical pixels of the view): the drag comes over the view at that point, moves
// there once more, and is dropped, through the same steps a native drag takes once its data
// has arrived.
#include "shell/shell_api.hpp"

namespace parvel::gtk {

inline constexpr const char* kDropScriptEnv = "PARVEL_TEST_DROP_SCRIPT";

// Main thread, once the shell exists. Does nothing when the variable is not set.
void install_drop_seam(ShellApi& shell);

}  // namespace parvel::gtk
