#pragma once
// Runs the bridge program once for one editor: at most one run in the whole process, within a
// time limit, its standard error turned into log entries.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor_bridge/bridge_env.hpp"
#include "editor_bridge/bridge_log.hpp"
#include "editor_bridge/bridge_target.hpp"
#include "kit/json_write.hpp"

namespace parvel {

struct BridgeResult {
    std::int32_t code = 0;  // the program's exit status
    std::vector<BridgeLogLine> logs;
};

// {"code":…,"logs":[{"level":…,"text":…},…]}
Json bridge_result_json(const BridgeResult& result);

struct BridgeRunLimits {
    // From the start of the program; the payload is written within it.
    std::chrono::nanoseconds time_limit = std::chrono::seconds(600);
    // How long the outputs may stay open after the program has ended: an editor it started
    // may have inherited them and keep them open for as long as it runs.
    std::chrono::nanoseconds output_grace = std::chrono::seconds(1);
};

// Starts `program` with the target's argument (and "--json" "-" when there is a payload for its
// standard input) and `env` added to the environment, and waits for its end. Fails with the
// busy text while another run is under way, and with the texts for a program that cannot start,
// a failed wait, a run over the time limit, and a non-zero exit with nothing on standard error.
BridgeResult run_bridge(const std::filesystem::path& program, BridgeTarget target,
                        const std::optional<std::string>& payload, const BridgeEnv& env,
                        const BridgeRunLimits& limits = {});

}  // namespace parvel
