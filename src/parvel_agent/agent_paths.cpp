/*
 * Derives the agent's folder layout from the shell's data folder and gives the agent executable's
 * file name.
 */
#include "parvel_agent/agent_paths.hpp"

#include "kit/error.hpp"
#include "shell/shell_api.hpp"

namespace parvel {

Expected<AgentPaths> agent_paths(const ShellApi& shell) {
    auto data = shell.app_data_dir();
    if (!data) return Failure{with_cause("取数据目录失败", data.error())};
    const auto root = *data / "agent";
    // Example: data folder "/d" gives root "/d/agent", home "/d/agent/home" and record
    // "/d/agent/current.json".
    return AgentPaths{root, root / "home", root / "current.json"};
}

std::string agent_exe_name() { return std::string(kAgentExeStem) + platform::kExeSuffix; }

}  // namespace parvel
