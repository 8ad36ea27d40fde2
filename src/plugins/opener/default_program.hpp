#pragma once
// Handing a path or an address to the desktop's default-program launcher ("xdg-open"). The
// launcher is started directly (no shell), detached: it is neither waited for nor ended with this
// process.
#include <string>

#include "shell/window.hpp"

namespace parvel {

inline constexpr const char* kDefaultLauncher = "xdg-open";

// Fails with "找不到程序: xdg-open" when the launcher is not found, else with the system's error
// text when it cannot be started.
Status open_with_program(const std::string& target);

}  // namespace parvel
