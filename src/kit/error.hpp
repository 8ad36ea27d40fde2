#pragma once
// A command's failure: one message string that reaches the page unchanged.
// Thrown inside a command and turned into the call's error by the dispatcher; any other
// exception escaping a blocking job counts as the job ending abnormally.
#include <stdexcept>
#include <string>
#include <string_view>

namespace parvel {

class CommandError : public std::runtime_error {
public:
    explicit CommandError(std::string message) : std::runtime_error(std::move(message)) {}
};

[[noreturn]] inline void fail(std::string message) { throw CommandError(std::move(message)); }

// "<action>: <cause>", the shape of every failure with a cause.
std::string with_cause(std::string_view action, std::string_view cause);

// "<task name>任务失败: <cause>", for a blocking job that ended abnormally.
std::string task_failed(std::string_view task_name, std::string_view cause);

}  // namespace parvel
