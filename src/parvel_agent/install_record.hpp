#pragma once
// The install record "current.json": which installed version is active and where its
// executable lies.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "parvel_agent/agent_paths.hpp"

namespace parvel {

struct Current {
    std::string version;
    std::string dir;  // "app-<version id>", below the agent root
    std::uint64_t installed_at_ms = 0;
};

struct InstalledAgent {
    Current record;
    std::filesystem::path exe;  // root / dir / "parvel-agent"
};

// The record and its executable, or nothing: every failure (missing or unreadable file, text
// that is not UTF-8 or not exactly one record, an executable that is not a regular file) reads
// as not installed.
std::optional<InstalledAgent> read_current(const AgentPaths& paths);

// Parses the record's text; nothing unless it is one object with the three keys once each.
std::optional<Current> parse_current(std::string_view text);

}  // namespace parvel
