/*
 * Tracks the one agent child process in a process-wide slot guarded by a single mutex, and stops
 * agents. stop_agent_child checks that the child runs, then starts the installed executable with
 * "--shutdown" without holding the lock. Afterwards it takes the lock and force-ends the child if
 * it is still running. run_agent_shutdown polls the run through process_clock until its deadline.
 */
#include "parvel_agent/agent_child.hpp"

#include <mutex>
#include <optional>

#include "kit/clock.hpp"
#include "parvel_agent/install_record.hpp"

namespace parvel {
namespace fs = std::filesystem;
namespace {

// The agent child slot. Nothing is ever done while holding the lock but the zero-time check,
// the final kill-and-wait, and storing a new child.
std::mutex& slot_mutex() {
    // Function-local statics are built on first use, and C++ makes that initialisation
    // thread-safe.
    static std::mutex mutex;
    return mutex;
}

std::optional<platform::Process>& slot() {
    static std::optional<platform::Process> child;
    return child;
}

}  // namespace

void set_agent_env(platform::ProcessSpec& spec, const fs::path& home) {
    spec.env_set.emplace_back("HOST", kAgentHost);
    spec.env_set.emplace_back("PORT", std::to_string(kAgentPort));
    spec.env_set.emplace_back("PARVEL_AGENT_HOME", home.string());
}

bool agent_child_running() {
    std::lock_guard lock(slot_mutex());
    auto& child = slot();
    if (!child) return false;
    auto status = child->try_wait();
    // A failed try_wait and an obtained exit status both count as ended. Only a successful wait
    // with no status means the child still runs.
    if (status && !status->has_value()) return true;
    child.reset();
    return false;
}

void store_agent_child(platform::Process child) {
    std::lock_guard lock(slot_mutex());
    slot().reset();
    slot().emplace(std::move(child));
}

void run_agent_shutdown(const AgentPaths& paths, const fs::path& exe, int seconds) {
    platform::ProcessSpec spec;
    spec.program = exe;
    spec.args = {"--shutdown"};
    // Example: exe "/d/agent/app-1/parvel-agent" runs in "/d/agent/app-1". A bare file name, which
    // has no parent, runs in the agent root.
    spec.working_dir = exe.has_parent_path() ? exe.parent_path() : paths.root;
    set_agent_env(spec, paths.home);
    auto run = platform::Process::start(spec);
    if (!run) return;
    Clock& clock = process_clock();
    const auto deadline = clock.steady_now() + std::chrono::seconds(seconds);
    while (true) {
        auto status = run->try_wait();
        // Returns when the run cannot be waited on or has exited. The exit status itself is
        // ignored.
        if (!status || status->has_value()) return;
        if (clock.steady_now() < deadline) {
            clock.sleep_for(kShutdownCheckInterval);
            continue;
        }
        // Past the deadline the run is killed, then waited on so the process is reaped.
        run->kill();
        (void)run->wait();
        return;
    }
}

void stop_agent_child(const AgentPaths& paths, int seconds) {
    if (!agent_child_running()) return;
    // No lock is held here because the shutdown run can take up to `seconds`.
    if (auto installed = read_current(paths)) run_agent_shutdown(paths, installed->exe, seconds);
    std::lock_guard lock(slot_mutex());
    auto& child = slot();
    // The slot may have been emptied or refilled while the lock was released.
    if (!child) return;
    auto status = child->try_wait();
    if (status && !status->has_value()) {
        child->kill();
        (void)child->wait();
    }
    child.reset();
}

}  // namespace parvel
