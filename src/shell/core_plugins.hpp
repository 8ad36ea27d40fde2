#pragma once
// The shell's own facilities that pages call like plug-ins: their window ("window|..."),
// events between windows ("event|...") and the application's identity ("app|..."). The grants
// decide which window may call which.
#include <memory>
#include <vector>

#include "config/app_config.hpp"
#include "shell/plugin.hpp"

namespace parvel {

std::vector<std::unique_ptr<Plugin>> core_plugins(const config::AppConfig& config);

}  // namespace parvel
