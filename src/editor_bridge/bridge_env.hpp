#pragma once
// The environment variables that tell the bridge program where the user's editor is.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor_bridge/bridge_target.hpp"

namespace parvel {

// (name, value) pairs added to the application's own environment, in order.
using BridgeEnv = std::vector<std::pair<std::string, std::string>>;

// Nothing for an absent or blank path. Jianying: JIANYING_EXE. DaVinci Resolve: RESOLVE_EXE,
// and RESOLVE_SCRIPT_FUSCRIPT naming "fuscript" in the same folder when the path has one
// (whether that file exists or not).
BridgeEnv bridge_env(BridgeTarget target, const std::optional<std::string>& editor_path);

}  // namespace parvel
