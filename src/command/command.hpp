#pragma once
// The shape every command shares: how it is called, how it answers, how it runs.
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ipc/args.hpp"
#include "ipc/invoke.hpp"
#include "kit/error.hpp"
#include "kit/json_write.hpp"

namespace parvel {

class ShellApi;
class AppState;

struct CommandCall {
    const std::string& name;
    Args& args;
    ShellApi& shell;
    const std::string& caller_label;

    // The managed state; fails with the shell's error when none is registered yet.
    AppState& app_state() const;
};

using CommandFn = std::function<Reply(CommandCall&)>;

// At once and inline commands run on the thread that delivered the call; tasks run on the
// runtime and may hold their thread for as long as their blocking job takes.
enum class RunMode { AtOnce, Inline, Task };

struct CommandEntry {
    std::string_view name;
    RunMode mode;
    CommandFn run;
};

// Runs a command's blocking job. The job's own failures (CommandError) pass through; any other
// abnormal end becomes "<task name>任务失败: <cause>".
template <class F>
auto run_job(std::string_view task_name, F&& job) -> decltype(job()) {
    try {
        return job();
    } catch (const CommandError&) {
        throw;
    } catch (const std::exception& e) {
        fail(task_failed(task_name, e.what()));
    } catch (...) {
        fail(task_failed(task_name, "the job ended abnormally"));
    }
}

}  // namespace parvel
