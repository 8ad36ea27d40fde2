#pragma once
// The application's shell plug-ins in their order of registration, and the shell's facilities
// that are built like them.
#include <memory>
#include <vector>

#include "shell/plugin.hpp"

namespace parvel {

std::vector<std::unique_ptr<Plugin>> app_plugins();
// The shell's facilities built beside the plug-ins: paths, images, menus, tray icons.
std::vector<std::unique_ptr<Plugin>> shell_facilities();

}  // namespace parvel
