#pragma once
// Key shortcuts of menu items as pages write them ("CmdOrCtrl+Shift+S", "Alt+F4") in the
// accelerator syntax of the desktop's toolkit ("<Control><Shift>s", "<Alt>F4"). On this desktop
// Cmd, Command, CmdOrCtrl, CommandOrControl and Ctrl are the Control key, Option is Alt, and
// Super and Meta the logo key.
#include <optional>
#include <string>
#include <string_view>

#include "kit/expected.hpp"

namespace parvel {

// The shortcut in the toolkit's syntax, or why it is not one: modifiers and one key, joined by
// "+", case-insensitively.
Expected<std::string> toolkit_accelerator(std::string_view accelerator);

}  // namespace parvel
