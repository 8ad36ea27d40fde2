#include <string>
#include <vector>

#include "sweep/sweep.hpp"
#include "sweep/md5_names.hpp"
#include "sweep/sweep_result.hpp"
#include "sweep/trash.hpp"
#include "sweep/workflow_sweep.hpp"
#include "workflow/workflow.hpp"
#include "workflow/app_state.hpp"

namespace parvel {
namespace {

constexpr std::string_view kSweepTask = "清扫";

Reply sweep_workflow_aux(CommandCall& call) {
    AppState& state = call.app_state();
    const std::string workflow_id = call.args.text("workflowId");
    const std::vector<std::string> keep_md5s = call.args.text_list("keepMd5s");
    require_workflow_id(workflow_id);
    // Another window works on the workflow: its files are not ours to judge now. The calling
    // window's own workflow is swept.
    const auto shown_in = state.window_of(workflow_id);
    if (shown_in && *shown_in != call.caller_label) {
        return to_json(AuxSweepResult{.skipped_open = true});
    }
    const Md5Set keep = build_keep_set(keep_md5s);
    return run_job(kSweepTask, [&]() -> Reply {
        expire_trash(call.shell);
        return to_json(sweep_workflow_folders(call.shell, workflow_id, keep));
    });
}

}  // namespace

std::vector<CommandEntry> aux_sweep_commands() {
    return {{"sweep_workflow_aux", RunMode::Task, sweep_workflow_aux}};
}

}  // namespace parvel
