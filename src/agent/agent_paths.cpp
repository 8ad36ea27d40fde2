/*
 * Derives the agent folder layout under the shell's application-data folder without touching disk.
 * Also provides a quiet folder-creating variant and the fixed executable and log names.
 */
#include "agent/agent_paths.hpp"

#include <system_error>

#include "kit/error.hpp"
#include "agent/messages.hpp"
#include "platform/paths.hpp"
#include "shell/shell_api.hpp"

namespace parvel {

Expected<AgentPaths> agent_paths(const ShellApi& shell) {
    auto data = shell.app_data_dir();
    // Returned as a failure value, so callers such as ensure_agent_home can simply drop it.
    if (!data) return Failure{with_cause(agent_text::kDataDirFailed, data.error())};
    AgentPaths paths;
    paths.root = *data / "agent";
    paths.home = paths.root / "home";
    paths.current = paths.root / "current.json";
    return paths;
}

void ensure_agent_home(const ShellApi& shell) {
    auto paths = agent_paths(shell);
    // No data folder means nothing to create; the hook carries on.
    if (!paths) return;
    std::error_code ignored;
    std::filesystem::create_directories(paths->home, ignored);
}

std::string agent_exe_name() {
    return std::string("parvel-agent") + platform::kExeSuffix;
}

std::filesystem::path agent_log_path(const AgentPaths& paths) {
    return paths.home / "logs" / "parvel-agent.log";
}

}  // namespace parvel
