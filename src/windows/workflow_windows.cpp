/*
 * Opens and closes the per-workflow windows and the single login window through ShellApi, and
 * keeps AppState's map from workflow id to window label in step. open_workflow_window checks the
 * id and focuses a window that already carries the label. Otherwise it checks that the workflow
 * folder exists, creates the window, registers it and hooks its events, so that a destroyed window
 * drops its entry. close_workflow_window posts destroy and removes the entry at once. Every error
 * goes out through fail, with a windows_text lead joined to the id or to the shell's error.
 */
#include "windows/workflow_windows.hpp"

#include <filesystem>
#include <system_error>

#include "windows/window_background.hpp"
#include "workflow/workflow.hpp"
#include "workflow/app_state.hpp"
#include "windows/messages.hpp"

namespace parvel {
namespace fs = std::filesystem;
namespace {

constexpr const char* kAppTitle = "Parvel 2";
constexpr const char* kLoginTitle = "登录";
constexpr Rgba kTransparent{0, 0, 0, 0};

// Plain concatenation: with(kWorkflowMissing, "wf-7") gives the lead followed directly by "wf-7".
std::string with(std::string_view lead, const std::string& tail) { return std::string(lead) + tail; }

void require_window_workflow_id(const std::string& id) {
    if (!is_valid_workflow_id(id)) fail(with(windows_text::kInvalidWorkflowId, id));
}

// The colour is read once and given to both the window and the webview, so the two match. A valid
// id already starts with "wf-", so id "wf-12" gives label "wf-wf-12" and URL
// "index.html?wf=wf-12".
WindowSetup workflow_window_setup(ShellApi& shell, const std::string& id) {
    const Rgba background = window_background_color(shell);
    return WindowBuilder(workflow_window_label(id), "index.html?wf=" + id)
        .title(kAppTitle)
        .inner_size(1280, 800)
        .min_inner_size(900, 600)
        .background_color(background)
        .webview_background_color(background)
        .setup();
}

// The minimum and maximum equal the size, and resizing is off, so the size stays fixed. With the
// window and both backgrounds transparent and no decorations or shadow, only what the page paints
// shows.
WindowSetup login_window_setup() {
    return WindowBuilder(kLoginWindowLabel, "index.html")
        .title(kLoginTitle)
        .inner_size(768, 544)
        .min_inner_size(768, 544)
        .max_inner_size(768, 544)
        .center(true)
        .resizable(false)
        .transparent(true)
        .decorations(false)
        .shadow(false)
        .background_color(kTransparent)
        .webview_background_color(kTransparent)
        .setup();
}

Reply open_workflow_window(CommandCall& call) {
    AppState& state = call.app_state();
    const std::string id = call.args.text("workflowId");
    require_window_workflow_id(id);
    const std::string label = workflow_window_label(id);

    // An existing window is focused, not rebuilt, and the AppState entry is left as it is.
    if (WindowHandle existing = call.shell.get_window(label)) {
        if (Status focused = existing->set_focus(); !focused) fail(with(windows_text::kFocusExistingFailed, focused.error()));
        return Json(nullptr);
    }
    // Anything at the folder's path counts; the canvas file is not looked at.
    std::error_code ec;
    // The error_code form does not throw, so an unreadable path is reported as a missing workflow.
    if (!fs::exists(workflow_dir(call.shell, id), ec)) fail(with(windows_text::kWorkflowMissing, id));

    auto window = call.shell.create_window(workflow_window_setup(call.shell, id));
    if (!window) fail(with(windows_text::kCreateWindowFailed, window.error()));
    // Registered only after creation succeeded; register_window keeps any earlier entry for the
    // id.
    state.register_window(id, label);
    ShellApi& shell = call.shell;
    (void)(*window)->on_event([&shell, id](Window&, WindowEvent& event) { on_workflow_window_event(shell, id, event); });
    return Json(nullptr);
}

Reply close_workflow_window(CommandCall& call) {
    AppState& state = call.app_state();
    const std::string id = call.args.text("workflowId");
    require_window_workflow_id(id);
    // A window that is already gone is not an error, and the entry is removed either way.
    if (WindowHandle window = call.shell.get_window(workflow_window_label(id))) {
        if (Status posted = window->destroy(); !posted) fail(with(windows_text::kCloseWindowFailed, posted.error()));
    }
    // The destroyed event removes it again later; erasing an absent key changes nothing.
    state.remove_window(id);
    return Json(nullptr);
}

Reply open_login_window(CommandCall& call) {
    if (WindowHandle existing = call.shell.get_window(kLoginWindowLabel)) {
        (void)existing->show();
        if (Status focused = existing->set_focus(); !focused) fail(with(windows_text::kFocusLoginFailed, focused.error()));
        return Json(nullptr);
    }
    auto window = call.shell.create_window(login_window_setup());
    if (!window) fail(with(windows_text::kCreateLoginFailed, window.error()));
    (void)(*window)->set_focus();
    return Json(nullptr);
}

}  // namespace

std::string workflow_window_label(const std::string& workflow_id) { return "wf-" + workflow_id; }

void on_workflow_window_event(ShellApi& shell, const std::string& workflow_id, const WindowEvent& event) {
    // Every other event kind is ignored.
    if (event.kind() != WindowEvent::Kind::Destroyed) return;
    // When the shell has no AppState, nothing is removed.
    if (AppState* state = shell.app_state()) state->remove_window(workflow_id);
}

std::vector<CommandEntry> workflow_window_commands() {
    return {
        {"close_workflow_window", RunMode::Inline, close_workflow_window},
        {"open_workflow_window", RunMode::Task, open_workflow_window},
        {"open_login_window", RunMode::Task, open_login_window},
    };
}

}  // namespace parvel
