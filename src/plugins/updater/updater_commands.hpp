#pragma once
// The updater plug-in's commands as the pages call them (docs/updater.md, "The updater
// plug-in"). The shell's plug-in wraps these; they know nothing of the shell.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/args.hpp"
#include "kit/json_write.hpp"
#include "plugins/updater/update_sessions.hpp"

namespace parvel {

struct UpdaterCommand {
    std::string_view name;
    std::function<Json(UpdateSessions& sessions, Args& args, const std::string& caller_label)> run;
};

// check, download, install, download_and_install, close.
const std::vector<UpdaterCommand>& updater_commands();

}  // namespace parvel
