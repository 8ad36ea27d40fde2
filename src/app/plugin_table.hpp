#pragma once
// The application's shell plug-ins in their order of registration.
#include <memory>
#include <vector>

#include "shell/plugin.hpp"

namespace parvel {

std::vector<std::unique_ptr<Plugin>> app_plugins();

}  // namespace parvel
