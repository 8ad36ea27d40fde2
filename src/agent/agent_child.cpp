/*
 * Holds the one agent process this instance started in a mutex-guarded static slot, and ends
 * agents in two steps: a timed shutdown run of the installed executable, then a kill of the own
 * child if it still runs. The quick checks and the final kill hold the lock; the shutdown run does
 * not, so other callers are not blocked while it is given time.
 */
#include "agent/agent_child.hpp"

#include <mutex>
#include <optional>
#include <string>

#include "kit/clock.hpp"
#include "agent/agent_endpoint.hpp"
#include "agent/install_record.hpp"

namespace parvel {
namespace {

// The slot is held only for quick checks, the store and the final kill-and-wait; never while
// a shutdown run is given time.
struct ChildSlot {
    std::mutex mutex;
    std::optional<platform::Process> child;
};

ChildSlot& slot() {
    static ChildSlot instance;
    return instance;
}

// True while the process runs; a failed wait counts as ended.
bool still_running(platform::Process& process) {
    // A failing try_wait yields false here, so callers drop a child they can no longer wait on.
    auto status = process.try_wait();
    return status && !status->has_value();
}

}  // namespace

bool agent_child_running() {
    ChildSlot& s = slot();
    std::lock_guard lock(s.mutex);
    if (!s.child) return false;
    if (still_running(*s.child)) return true;
    s.child.reset();
    return false;
}

void store_agent_child(platform::Process child) {
    ChildSlot& s = slot();
    std::lock_guard lock(s.mutex);
    s.child.reset();
    s.child.emplace(std::move(child));
}

void set_agent_env(platform::ProcessSetup& setup, const std::filesystem::path& home) {
    const AgentEndpoint endpoint = agent_endpoint();
    setup.env_set.emplace_back("HOST", endpoint.host);
    setup.env_set.emplace_back("PORT", std::to_string(endpoint.port));
    setup.env_set.emplace_back("PARVEL_AGENT_HOME", home.string());
}

void run_agent_shutdown(const AgentPaths& paths, const std::filesystem::path& executable,
                        std::chrono::seconds limit) {
    platform::ProcessSetup setup;
    setup.program = executable;
    setup.args = {"--shutdown"};
    setup.working_dir = executable.has_parent_path() ? executable.parent_path() : paths.root;
    set_agent_env(setup, paths.home);
    auto run = platform::Process::start(setup);
    if (!run) return;

    Clock& clock = process_clock();
    // The deadline is measured on the steady clock, so changes to the wall clock neither stretch
    // nor cut the time given.
    const auto deadline = clock.steady_now() + limit;
    while (true) {
        auto status = run->try_wait();
        // A failed wait or an exit ends the watch; only a run still going at the deadline is
        // killed and reaped.
        if (!status || status->has_value()) return;
        if (clock.steady_now() < deadline) {
            clock.sleep_for(kShutdownCheckInterval);
            continue;
        }
        run->kill();
        (void)run->wait();
        return;
    }
}

void stop_agent_child(const AgentPaths& paths, std::chrono::seconds limit) {
    // Without a running own child nothing is done, not even a shutdown run, so an agent started by
    // anything else is left alone.
    if (!agent_child_running()) return;
    // The slot stays unlocked during the shutdown run; whatever it holds afterwards is ended.
    if (auto installed = read_current(paths)) {
        run_agent_shutdown(paths, installed->executable, limit);
    }
    ChildSlot& s = slot();
    std::lock_guard lock(s.mutex);
    if (!s.child) return;
    if (still_running(*s.child)) {
        s.child->kill();
        (void)s.child->wait();
    }
    s.child.reset();
}

}  // namespace parvel
