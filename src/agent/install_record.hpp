#pragma once
// The install record "current.json": which installed version is active and in which folder of
// the agent root its executable lies.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "kit/json_write.hpp"
#include "agent/agent_paths.hpp"

namespace parvel {

struct Current {
    std::string version;  // the version text as the install command received it
    std::string dir;      // "app-<version id>", a folder in the agent root
    std::uint64_t installed_at_ms = 0;
};

struct InstalledAgent {
    Current record;
    std::filesystem::path executable;  // <root>/<dir>/<agent_exe_name()>
};

// The active installation, or none when the record cannot be read, is no valid record (a
// missing, repeated or mistyped key), or names an executable that is not a regular file.
// Changes nothing; every failure reads as "not installed".
std::optional<InstalledAgent> read_current(const AgentPaths& paths);

// {"version","dir","installed_at_ms"} in that order.
Json serialize_current(const Current& record);

// Replaces the record: written and flushed under a temporary name in the agent root, then
// renamed over "current.json", so a reader never sees half a record. Returns the cause of a
// failure, or none.
std::optional<std::string> write_current(const AgentPaths& paths, const Current& record);

}  // namespace parvel
