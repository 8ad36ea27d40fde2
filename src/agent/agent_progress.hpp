#pragma once
// The install progress the page shows: "parvel-agent-progress" to every window.
#include <cstdint>
#include <string_view>

namespace parvel {

class ShellApi;

inline constexpr std::string_view kAgentProgressEvent = "parvel-agent-progress";

// Sends {"phase","percent"}; phase is "download", "extract" or "ready". A failed emit never
// stops the installation.
void emit_agent_progress(ShellApi& shell, std::string_view phase, std::uint8_t percent);

// min(100, done * 100 / total) in integer division.
std::uint8_t progress_percent(std::uint64_t done, std::uint64_t total);

}  // namespace parvel
