#pragma once
// Calls a plug-in command as a page of window `label` would: through the registry, checked
// against the shipped grants.
#include <string>

#include "ipc/invoke.hpp"
#include "shell/plugin_registry.hpp"

namespace parvel::test {

Answer call_plugin(const PluginRegistry& registry, ShellApi& shell, const std::string& label,
                   const std::string& command, const std::string& json_args);
// The same for a call that must answer JSON: its value, or null after a test failure naming the
// command and the answer.
Json plugin_json(const PluginRegistry& registry, ShellApi& shell, const std::string& label,
                 const std::string& command, const Json& args);

}  // namespace parvel::test
