#pragma once
// Matches a call's command name, byte for byte, against the application's commands and runs it.
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ipc/invoke.hpp"
#include "command/command.hpp"
#include "runtime/task_bound.hpp"

namespace parvel {

// Tasks one window may have in flight: a quarter of the runtime's threads, so a page that starts
// calls which never end (a probe of a server that does not answer) cannot stall every window.
inline constexpr std::size_t kTasksPerWindow = 256;

// The refusal of a task over its window's bound.
std::string too_many_tasks(std::string_view command, std::string_view label, std::size_t limit);

class Dispatcher {
public:
    explicit Dispatcher(std::vector<CommandEntry> commands, std::size_t tasks_per_window = kTasksPerWindow);

    // True when the name is an application command; the call is then answered (now or by its
    // task). False for any other name, without answering.
    bool invoke_handler(Invoke&& invoke) const;
    bool knows(std::string_view name) const { return commands_.contains(name); }
    size_t size() const { return commands_.size(); }

private:
    std::unordered_map<std::string_view, CommandEntry> commands_;
    std::shared_ptr<TaskBound> tasks_;
};

// The shell's side of a call: hands it to the dispatcher and rejects an unknown name with
// "Command <name> not found".
void deliver_invoke(const Dispatcher& dispatcher, Invoke&& invoke);

// Runs one command to its answer, waiting for a task to finish (the headless runner, tests).
Answer invoke_and_wait(const Dispatcher& dispatcher, ShellApi& shell, std::string name, Args args,
                       std::string caller_label = "main");

}  // namespace parvel
