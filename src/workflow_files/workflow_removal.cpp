// remove_workflow: the whole workflow folder, unless a window shows the workflow.
#include <filesystem>
#include <string>
#include <system_error>

#include "workflow/workflow.hpp"
#include "platform/folder_removal.hpp"
#include "workflow/app_state.hpp"
#include "workflow_files/command_fns.hpp"
#include "workflow_files/messages.hpp"

namespace parvel::workflow_files {

using namespace workflow_files_text;

Reply remove_workflow(CommandCall& call) {
    AppState& state = call.app_state();
    const std::string workflow_id = call.args.text("workflowId");
    require_workflow_id(workflow_id);
    // The calling window's own workflow is refused too: it would lose its folder under it.
    if (state.has_window(workflow_id)) {
        fail(std::string(kWorkflowOpenPrefix) + workflow_id + std::string(kWorkflowOpenSuffix));
    }
    const std::filesystem::path folder = workflow_dir(call.shell, workflow_id);
    return run_job(kDeleteTask, [&]() -> Reply {
        std::error_code ec;
        // Nothing there, or nothing we may look at: nothing to remove.
        if (!std::filesystem::exists(folder, ec)) return Json(nullptr);
        auto removed = platform::remove_folder_tree(folder);
        if (!removed) fail(with_cause(kRemoveWorkflowFailed, removed.error()));
        return Json(nullptr);
    });
}

}  // namespace parvel::workflow_files
