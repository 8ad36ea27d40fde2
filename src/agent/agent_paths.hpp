#pragma once
// Where the agent service's files lie: the agent root in the application-data folder, the
// service's home folder inside it, the install record, and the executable's name.
#include <filesystem>
#include <string>

#include "kit/expected.hpp"

namespace parvel {

class ShellApi;

struct AgentPaths {
    std::filesystem::path root;     // <data>/agent
    std::filesystem::path home;     // <root>/home, the service's PARVEL_AGENT_HOME
    std::filesystem::path current;  // <root>/current.json, the install record
};

// Computes the paths; creates nothing. Fails with "取数据目录失败: <cause>" when the shell
// cannot resolve the application-data folder.
Expected<AgentPaths> agent_paths(const ShellApi& shell);

// Creates the agent home folder with its parents, for the setup hook; every failure is dropped.
void ensure_agent_home(const ShellApi& shell);

// The agent executable's file name on this platform.
std::string agent_exe_name();

// The service's log file, which it writes when it cannot run: <home>/logs/parvel-agent.log.
std::filesystem::path agent_log_path(const AgentPaths& paths);

}  // namespace parvel
