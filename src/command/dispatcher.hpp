#pragma once
// Matches a call's command name, byte for byte, against the application's commands and runs it.
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ipc/invoke.hpp"
#include "command/command.hpp"

namespace parvel {

class Dispatcher {
public:
    explicit Dispatcher(std::vector<CommandEntry> commands);

    // True when the name is an application command; the call is then answered (now or by its
    // task). False for any other name, without answering.
    bool invoke_handler(Invoke&& invoke) const;
    bool knows(std::string_view name) const { return commands_.contains(name); }
    size_t size() const { return commands_.size(); }

private:
    std::unordered_map<std::string_view, CommandEntry> commands_;
};

// The shell's side of a call: hands it to the dispatcher and rejects an unknown name with
// "Command <name> not found".
void deliver_invoke(const Dispatcher& dispatcher, Invoke&& invoke);

// Runs one command to its answer, waiting for a task to finish (the headless runner, tests).
Answer invoke_and_wait(const Dispatcher& dispatcher, ShellApi& shell, std::string name, Args args,
                       std::string caller_label = "main");

}  // namespace parvel
