#include "editor_bridge/bridge_runner.hpp"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

#include "editor_bridge/messages.hpp"
#include "kit/clock.hpp"
#include "kit/error.hpp"
#include "kit/text.hpp"
#include "platform/process.hpp"

namespace parvel {
namespace fs = std::filesystem;
using platform::Process;

namespace {

using namespace std::chrono_literals;

// The shipped limit, which the time-out message names in minutes.
constexpr auto kShippedTimeLimit = std::chrono::seconds(600);
// The longest the runner goes without looking whether the program has ended.
constexpr auto kPollInterval = 100ms;
// What is kept of standard error: its end, which is what a failed run is explained by.
constexpr size_t kKeptLogBytes = 1 << 20;

// Held for the whole of a run; a second run is refused rather than queued.
std::mutex& run_lock() {
    static std::mutex lock;
    return lock;
}

std::string busy_message(BridgeTarget target) {
    std::string text(editor_bridge_text::kBusyHead);
    text += bridge_label(target);
    text += editor_bridge_text::kBusyTail;
    return text;
}

std::string start_failed_message(const fs::path& program, std::string_view cause) {
    std::string text(editor_bridge_text::kCannotStart);
    text += program.string();
    text += "): ";
    text += cause;
    return text;
}

std::string timed_out_message(BridgeTarget target, std::string_view tail) {
    std::string text(bridge_label(target));
    text += editor_bridge_text::kTimedOutMiddle;
    text +=
        std::to_string(std::chrono::duration_cast<std::chrono::minutes>(kShippedTimeLimit).count());
    text += editor_bridge_text::kTimedOutTail;
    text += '\n';
    text += tail;
    return text;
}

std::string silent_exit_message(std::int32_t code) {
    std::string text(editor_bridge_text::kSilentExitHead);
    text += std::to_string(code);
    text += editor_bridge_text::kSilentExitTail;
    return text;
}

platform::ProcessSetup bridge_setup(const fs::path& program, BridgeTarget target,
                                  const std::optional<std::string>& payload, const BridgeEnv& env) {
    platform::ProcessSetup setup;
    setup.program = program;
    setup.args = {std::string(bridge_argument(target))};
    if (payload) {
        setup.args.emplace_back("--json");
        setup.args.emplace_back("-");
    }
    setup.env_set = env;
    setup.stdin_mode = payload ? platform::Stdio::Pipe : platform::Stdio::Null;
    setup.stdout_mode = platform::Stdio::Pipe;
    setup.stdout_cap = platform::OutputCap::discard();
    setup.stderr_mode = platform::Stdio::Pipe;
    setup.stderr_cap = platform::OutputCap::tail(kKeptLogBytes);
    return setup;
}

struct ChildEnd {
    std::int32_t code = 0;
    bool timed_out = false;
    bool outputs_done = false;  // input written, both outputs at their end
};

// Serves the pipes while waiting for the program to end, at most until the deadline; the
// program is killed then. Input and outputs never hold up the look at the deadline.
ChildEnd await_child(Process& child, platform::Deadline deadline) {
    Clock& clock = process_clock();
    bool outputs_done = false;
    while (true) {
        const auto ended = child.try_wait();
        if (!ended) {
            child.kill();
            (void)child.wait();
            fail(with_cause(editor_bridge_text::kWaitFailed, ended.error()));
        }
        if (*ended) return {(*ended)->code_or_signal(), false, outputs_done};

        const auto now = clock.steady_now();
        if (now >= deadline) {
            child.kill();
            (void)child.wait();
            return {1, true, outputs_done};
        }
        const auto slice_end = std::min(deadline, now + kPollInterval);
        if (!outputs_done) {
            outputs_done = child.drain(slice_end);
        } else {
            (void)child.wait_until(slice_end);
        }
    }
}

// An editor the program started may still hold its output pipes. Closing them would make the
// editor's next write to them raise SIGPIPE, so they are drained in the background until it
// lets go of them.
void drain_in_background(Process child) {
    try {
        std::thread([child = std::move(child)]() mutable { child.drain(); }).detach();
    } catch (const std::system_error&) {
        // Out of threads: the pipes close with the child.
    }
}

// Standard error as text. When its start was dropped, the first, partial line goes too.
std::string log_text(Process& child) {
    const bool cut = child.stderr_dropped() > 0;
    const platform::ByteBuffer& bytes = child.stderr_bytes();
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (cut) {
        if (const size_t feed = raw.find('\n'); feed != std::string_view::npos) {
            raw.remove_prefix(feed + 1);
        }
    }
    return utf8_lossy(raw);
}

}  // namespace

Json bridge_result_json(const BridgeResult& result) {
    Json logs = Json::array();
    for (const auto& line : result.logs) {
        logs.push_back(Json{{"level", line.level}, {"text", line.text}});
    }
    return Json{{"code", result.code}, {"logs", std::move(logs)}};
}

BridgeResult run_bridge(const fs::path& program, BridgeTarget target,
                        const std::optional<std::string>& payload, const BridgeEnv& env,
                        const BridgeRunLimits& limits) {
    std::unique_lock lock(run_lock(), std::try_to_lock);
    if (!lock.owns_lock()) fail(busy_message(target));

    auto started = Process::start(bridge_setup(program, target, payload, env));
    if (!started) fail(start_failed_message(program, started.error()));
    Process& child = *started;

    // The deadline comes before the payload: a program that never reads its input must not
    // stop the clock.
    const auto deadline = process_clock().steady_now() + limits.time_limit;
    if (payload) child.feed_stdin(*payload);
    const ChildEnd end = await_child(child, deadline);

    const bool outputs_done =
        end.outputs_done || child.drain(process_clock().steady_now() + limits.output_grace);
    std::string text = log_text(child);
    if (!outputs_done) drain_in_background(std::move(child));

    if (end.timed_out) fail(timed_out_message(target, log_tail(text)));
    BridgeResult result{end.code, parse_bridge_log(text)};
    if (result.code != 0 && result.logs.empty()) fail(silent_exit_message(result.code));
    return result;
}

}  // namespace parvel
