#pragma once
// Handing a path or an address to the desktop's default-program launcher. The launcher is
// started directly (no shell), detached: it is neither waited for nor ended with this process.
#include <string>
#include <variant>

#include "kit/expected.hpp"

namespace parvel::platform {

// The launcher's program name ("xdg-open").
extern const char* const kDefaultLauncher;

// Fails with "找不到程序: <launcher>" when the launcher is not found, else with the system's
// error text when it cannot be started.
Expected<std::monostate> open_with_default_program(const std::string& target);

}  // namespace parvel::platform
