#include "agent/agent_progress.hpp"

#include <algorithm>
#include <exception>

#include "shell/shell_api.hpp"

namespace parvel {

void emit_agent_progress(ShellApi& shell, std::string_view phase, std::uint8_t percent) {
    Json payload = Json::object();
    payload["phase"] = phase;
    payload["percent"] = percent;
    try {
        shell.emit_all(kAgentProgressEvent, payload);
    } catch (const std::exception&) {
        // The page learns the outcome from the command's answer.
    }
}

std::uint8_t progress_percent(std::uint64_t done, std::uint64_t total) {
    if (total == 0) return 100;
    // Counted in 128 bits so that no 64-bit count can overflow the product.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(done) * 100 / total;
    return static_cast<std::uint8_t>(std::min<unsigned __int128>(scaled, 100));
}

}  // namespace parvel
