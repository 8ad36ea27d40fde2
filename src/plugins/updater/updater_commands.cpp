/*
 * Builds the page-callable updater commands, each routing to UpdateSessions with the calling
 * window's label. Every command but check reads the session's "rid" argument, and install and
 * close answer null.
 */
#include "plugins/updater/updater_commands.hpp"

namespace parvel {
namespace {

using Label = const std::string&;

std::vector<UpdaterCommand> make_commands() {
    return {
        {"check", [](UpdateSessions& s, Args&, Label label) { return s.check(label); }},
        {"download", [](UpdateSessions& s, Args& a,
                        Label label) { return s.download(label, a.unsigned_integer("rid")); }},
        {"install",
         [](UpdateSessions& s, Args& a, Label label) -> Json {
             s.install(label, a.unsigned_integer("rid"));
             return nullptr;
         }},
        {"download_and_install",
         [](UpdateSessions& s, Args& a, Label label) {
             return s.download_and_install(label, a.unsigned_integer("rid"));
         }},
        {"close",
         [](UpdateSessions& s, Args& a, Label label) -> Json {
             s.close(label, a.unsigned_integer("rid"));
             return nullptr;
         }},
    };
}

}  // namespace

// Never destroyed: a call that a worker takes up while the process ends still finds its command.
const std::vector<UpdaterCommand>& updater_commands() {
    // A function-local static, so the list is built once, on the first call, even when several
    // threads call at the same time.
    static const auto* commands = new std::vector<UpdaterCommand>(make_commands());
    return *commands;
}

}  // namespace parvel
