#include "agent/agent_start.hpp"

#include <mutex>
#include <utility>

#include "kit/clock.hpp"
#include "kit/error.hpp"
#include "kit/text.hpp"
#include "agent/agent_child.hpp"
#include "agent/agent_endpoint.hpp"
#include "agent/messages.hpp"
#include "agent/install_record.hpp"

namespace parvel {
namespace {

using EnvList = std::vector<std::pair<std::string, std::string>>;

// Two starts at once would both find no child and both spawn one; the second waits here until
// the first has stored its child, and then finds it running.
std::mutex& start_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::string trimmed(std::string_view text) {
    return std::string(trim_unicode_ws(text));
}

// The variables that tie the service to the loopback address, the port the application probes
// and stops, and its home folder. A page-supplied pair must not move any of them: HOST=0.0.0.0
// would expose the service (and the user's key) to the network, another PORT would let it
// outlive the application.
bool is_pinned_name(std::string_view name) {
    const std::string lower = ascii_lower(name);
    return lower == "host" || lower == "port" || lower == "parvel_agent_home";
}

// The service's own variables, in the order they are set: API_KEY, BASE_URL and MODEL_NAME
// when not blank, then the user's extra pairs (blank ones skipped, pinned ones ignored).
EnvList service_env(const AgentStartSettings& settings, const std::string& api_key) {
    EnvList env;
    env.emplace_back("API_KEY", api_key);
    if (std::string base_url = trimmed(settings.base_url); !base_url.empty()) {
        env.emplace_back("BASE_URL", std::move(base_url));
    }
    if (std::string model = trimmed(settings.model); !model.empty()) {
        env.emplace_back("MODEL_NAME", std::move(model));
    }
    for (const AgentEnvPair& pair : settings.env_extra) {
        std::string name = trimmed(pair.name);
        std::string value = trimmed(pair.value);
        if (name.empty() || value.empty() || is_pinned_name(name)) continue;
        if (name.find('=') != std::string::npos || name.find('\0') != std::string::npos) {
            fail(std::string(agent_text::kBadEnvName));
        }
        if (value.find('\0') != std::string::npos) fail(std::string(agent_text::kBadEnvValue));
        env.emplace_back(std::move(name), std::move(value));
    }
    return env;
}

// A foreign agent on the port is asked to leave; something that stays is not ours to end.
void free_agent_port(const AgentPaths& paths, const std::filesystem::path& executable) {
    if (!agent_port_answers()) return;
    run_agent_shutdown(paths, executable, kAgentShutdownLimit);
    Clock& clock = process_clock();
    const auto deadline = clock.steady_now() + kAgentPortFreeLimit;
    while (agent_port_answers()) {
        if (clock.steady_now() >= deadline) fail(std::string(agent_text::kPortTaken));
        clock.sleep_for(kAgentPortFreeInterval);
    }
}

platform::Process spawn_agent(const AgentPaths& paths, const std::filesystem::path& executable,
                              EnvList env) {
    if (!executable.has_parent_path()) fail(std::string(agent_text::kExeWithoutFolder));
    const std::filesystem::path folder = executable.parent_path();
    platform::ProcessSetup setup;
    setup.program = executable;
    setup.working_dir = folder;
    set_agent_env(setup, paths.home);
    for (auto& variable : env) setup.env_set.push_back(std::move(variable));
    // The service holds the port and the user's key: it must not outlive a killed application.
    setup.ends_with_this_process = true;
    auto child = platform::Process::start(setup);
    if (!child) {
        fail(std::string(agent_text::kCannotStart) + agent_exe_name() + "(" + folder.string() +
             "): " + child.error());
    }
    return std::move(*child);
}

std::string wait_until_ready(const AgentPaths& paths) {
    Clock& clock = process_clock();
    const auto deadline = clock.steady_now() + kAgentReadyLimit;
    while (true) {
        if (agent_port_answers()) return "started";
        if (!agent_child_running()) {
            fail(std::string(agent_text::kExitedAtOnce) + agent_log_path(paths).string() + ")");
        }
        // A service that runs but never listens is left running; the page sees it in the status.
        if (clock.steady_now() >= deadline) return "started";
        clock.sleep_for(kAgentReadyInterval);
    }
}

}  // namespace

std::string start_agent(const AgentPaths& paths, const AgentStartSettings& settings) {
    const std::string api_key = trimmed(settings.api_key);
    if (api_key.empty()) fail(std::string(agent_text::kApiKeyMissing));
    EnvList env = service_env(settings, api_key);
    const auto installed = read_current(paths);
    if (!installed) fail(std::string(agent_text::kNotInstalled));
    {
        std::lock_guard lock(start_mutex());
        if (agent_child_running()) return "already-running";
        free_agent_port(paths, installed->executable);
        store_agent_child(spawn_agent(paths, installed->executable, std::move(env)));
    }
    return wait_until_ready(paths);
}

}  // namespace parvel
