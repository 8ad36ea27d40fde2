#pragma once
// Installing the agent service from the package the backend's manifest names: argument checks,
// then one job that downloads the package, checks its size and SHA-256, and hands it to the
// activation (agent_activate.hpp). The package is trusted by the manifest's digest alone.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "agent/agent_paths.hpp"

namespace parvel {

class ShellApi;

inline constexpr std::uint64_t kAgentPackageMinSize = 1'048'576;    // 1 MiB
inline constexpr std::uint64_t kAgentPackageMaxSize = 536'870'912;  // 512 MiB
inline constexpr size_t kAgentVersionIdMaxLength = 64;
inline constexpr std::chrono::seconds kAgentDownloadTimeout{180};

// The version text made safe as a folder name: ASCII letters, digits, "-", "." and "_" kept,
// every other character (a multi-byte one included) replaced by one "-", "-" and "." trimmed
// from both ends, then cut to 64 characters. May be empty.
std::string agent_version_id(std::string_view version);

struct AgentInstallRequest {
    std::string version;  // as received; the command's answer and the record's version
    std::string url;
    std::string sha256;
    std::uint64_t size = 0;
};

// The command's checks, in order: version id, address, digest, size. Returns the version id;
// fails with the first check's message.
std::string check_install_request(const AgentInstallRequest& request);

// The job: one installation at a time ("AI 服务安装已在进行中" for another), download and
// verification, then activation. Returns the version text as received.
std::string install_agent_task(ShellApi& shell, const AgentPaths& paths,
                               const AgentInstallRequest& request, const std::string& version_id);

}  // namespace parvel
