/*
 * Checks workflow ids, maps an id to its folder, and supplies three small commands.
 * is_valid_workflow_id is the check the callers here make before an id is joined into a path. It
 * allows only "wf-" followed by digits, so no separator or dot can reach workflow_dir.
 */
#include "workflow/workflow.hpp"

#include <system_error>

#include "platform/paths.hpp"
#include "shell/shell_api.hpp"

namespace parvel {
namespace fs = std::filesystem;

bool is_valid_workflow_id(std::string_view id) {
    // A minimum of 4 bytes means at least one digit: "wf-" is rejected, "wf-0" passes, and "wf-1a"
    // fails in the loop.
    if (id.size() < 4 || id.size() > 63 || id.substr(0, 3) != "wf-") return false;
    for (char c : id.substr(3)) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

void require_workflow_id(std::string_view id) {
    if (!is_valid_workflow_id(id)) fail("非法的 workflow_id");
}

fs::path workflow_dir(const ShellApi& shell, std::string_view workflow_id) {
    auto data = shell.app_data_dir();
    // When the data folder can't be resolved, the temporary folder is used instead of failing.
    const fs::path base = data ? *data : platform::temp_dir() / "parvel2-data";
    return base / "canvases" / fs::path(std::string(workflow_id));
}

namespace {

Reply workflow_exists(CommandCall& call) {
    const std::string id = call.args.text("workflowId");
    // An invalid id answers false instead of failing the call.
    if (!is_valid_workflow_id(id)) return Json(false);
    std::error_code ec;
    // Unlike open_workflow_window, this looks for canvas.json itself, and any filesystem error
    // counts as absent.
    const bool exists = fs::exists(workflow_dir(call.shell, id) / "canvas.json", ec);
    return Json(exists && !ec);
}

Reply get_app_data_dir(CommandCall& call) {
    auto dir = call.shell.app_data_dir();
    // This command reports the error, where workflow_dir falls back silently.
    if (!dir) fail(with_cause("读取数据目录失败", dir.error()));
    return Json(dir->string());
}

Reply greet(CommandCall& call) {
    const std::string name = call.args.text("name");
    return Json("Hello, " + name + "! You've been greeted from the native core!");
}

}  // namespace

std::vector<CommandEntry> workflow_commands() {
    return {
        {"greet", RunMode::Inline, greet},
        {"workflow_exists", RunMode::AtOnce, workflow_exists},
        {"get_app_data_dir", RunMode::AtOnce, get_app_data_dir},
    };
}

}  // namespace parvel
