#pragma once
// Handing a path or an address to the program that opens it: the desktop's default-program
// launcher ("xdg-open"), or a program the caller names. The program is started directly (no
// shell), detached: it is neither waited for nor ended with this process.
#include <optional>
#include <string>

#include "shell/window.hpp"

namespace parvel {

inline constexpr const char* kDefaultLauncher = "xdg-open";

// Fails with "找不到程序: <name>" when the program is not found, else with the system's error
// text when it cannot be started.
Status open_with_program(const std::string& target, const std::optional<std::string>& program = std::nullopt);

}  // namespace parvel
