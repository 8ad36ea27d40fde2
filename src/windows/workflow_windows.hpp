#pragma once
// The workflow windows ("wf-" + workflow id, one per workflow, tracked in AppState) and the
// login window. The commands only post window work to the shell; none has a blocking job.
#include <string>
#include <vector>

#include "command/command.hpp"
#include "shell/shell_api.hpp"

namespace parvel {

inline constexpr const char* kLoginWindowLabel = "login-window";

// "wf-" followed by the whole workflow id.
std::string workflow_window_label(const std::string& workflow_id);

// Keeps AppState in step with a workflow window: its destroyed event removes the entry.
void on_workflow_window_event(ShellApi& shell, const std::string& workflow_id, const WindowEvent& event);

// `open_workflow_window`, `close_workflow_window` and `open_login_window`.
std::vector<CommandEntry> workflow_window_commands();

}  // namespace parvel
