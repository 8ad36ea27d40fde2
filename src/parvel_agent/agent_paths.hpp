#pragma once
// Where the agent service's files lie, and its fixed address.
#include <cstdint>
#include <filesystem>
#include <string>

#include "kit/expected.hpp"
#include "platform/paths.hpp"

namespace parvel {

class ShellApi;

inline constexpr const char* kAgentHost = "127.0.0.1";
inline constexpr std::uint16_t kAgentPort = 8787;
inline constexpr const char* kAgentExeStem = "parvel-agent";

struct AgentPaths {
    std::filesystem::path root;     // <data folder>/agent
    std::filesystem::path home;     // root/home
    std::filesystem::path current;  // root/current.json
};

// Computes the paths (creates nothing); "取数据目录失败: <cause>" when the data folder is
// unknown. There is no fallback folder.
Expected<AgentPaths> agent_paths(const ShellApi& shell);

// The agent executable's file name on this platform.
std::string agent_exe_name();

}  // namespace parvel
