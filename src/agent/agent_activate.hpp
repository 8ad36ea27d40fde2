#pragma once
// The second half of an installation: a verified package is unpacked into a staging folder, the
// folder that holds the agent executable becomes the version folder "app-<version id>", the
// install record is rewritten and older versions are swept from the agent root.
#include <filesystem>
#include <optional>
#include <string>

#include "agent/agent_paths.hpp"

namespace parvel {

class ShellApi;

// How deep below the staging folder the executable is looked for (folders of depth 0 to 4).
inline constexpr int kAgentExeSearchDepth = 4;

struct ActivationInput {
    ShellApi& shell;
    const AgentPaths& paths;
    const std::string& version;     // as received
    const std::string& version_id;  // sanitised
    std::filesystem::path package;  // the verified package file
    std::filesystem::path staging;  // not yet created
};

// Stops the own agent child, unpacks, moves the executable's folder into place, writes the
// record, sweeps the agent root and sends "ready" 100. Fails with the message for the user; the
// package and the staging folder never outlive a failure, and a folder of the same version that
// stood in the way is put back when the new one cannot take its place.
void activate_agent_package(const ActivationInput& input);

// Unpacks every entry of the package below `staging`, sending "extract" progress per folder or
// file entry; symbolic-link entries are skipped. Returns the failure message, or none.
std::optional<std::string> extract_agent_zip(ShellApi& shell, const std::filesystem::path& package,
                                             const std::filesystem::path& staging);

// The folder that directly holds the agent executable, searched breadth first, in listing order
// within a folder, down to kAgentExeSearchDepth; or none.
std::optional<std::filesystem::path> locate_agent_executable(const std::filesystem::path& staging);

}  // namespace parvel
