/*
 * Builds the failure messages commands hand to the page: an action joined to its cause, and the
 * message for a blocking job that failed.
 */
#include "kit/error.hpp"

namespace parvel {

std::string with_cause(std::string_view action, std::string_view cause) {
    std::string out;
    // Reserves the exact final length, with two bytes for the ": " separator.
    out.reserve(action.size() + 2 + cause.size());
    out.append(action).append(": ").append(cause);
    return out;
}

std::string task_failed(std::string_view task_name, std::string_view cause) {
    std::string out(task_name);
    out.append("任务失败: ").append(cause);
    return out;
}

}  // namespace parvel
