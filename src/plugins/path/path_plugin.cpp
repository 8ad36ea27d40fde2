/*
 * Implements the path plug-in's commands on top of path_text and base_directories. Each command
 * reads its arguments from the call, computes a text or a flag, and answers it as JSON; failures
 * are reported through fail with a message. resolve_directory is the one command that combines
 * both parts: it looks up a base folder by name, then joins a relative sub-path onto it, but only
 * one that stays inside.
 */
#include "plugins/path/path_plugin.hpp"

#include <filesystem>

#include "plugins/path/base_directories.hpp"
#include "plugins/path/path_text.hpp"

namespace parvel {
namespace {

// A path the page adds below a base folder: relative, and never climbing out of it.
void check_inside(const std::string& path) {
    // Checked before normalising, because normalize keeps a leading slash; "/../x" becomes "/x"
    // and would pass the test below.
    if (path_text::is_absolute(path)) fail("the path must be relative to the base directory: " + path);
    const std::string normal = path_text::normalize(path);
    // Normalising first catches "a/../../b" (it becomes "../b") yet lets "a/../b" (it becomes "b")
    // through; in a normalised relative path, a ".." can only stand at the start.
    if (normal == ".." || normal.starts_with("../")) fail("the path leaves the base directory: " + path);
}

Reply resolve_directory(PluginCall& call) {
    const std::string name = call.args.text("directory");
    const std::optional<std::string> path = call.args.optional_text("path");
    auto base = base_directory(call.shell, name);
    if (!base) fail(base.error());
    // An absent or empty sub-path answers the base itself, normalised the same way join would
    // normalise it.
    if (!path || path->empty()) return Json(path_text::normalize(base->string()));
    check_inside(*path);
    // join normalises the result: base "/home/u/data" with "x/./y" gives "/home/u/data/x/y".
    return Json(path_text::join({base->string(), *path}));
}

Reply resolve(PluginCall& call) {
    std::error_code ec;
    // The error_code overload, so an unknown current folder becomes a command failure rather than
    // an exception.
    const std::filesystem::path current = std::filesystem::current_path(ec);
    if (ec) fail("the current directory is unknown: " + ec.message());
    return Json(path_text::resolve(call.args.text_list("paths"), current.string()));
}

// Builds a command that applies a one-argument text operation to the "path" argument; the function
// pointer is captured by value.
PluginCommand of_path(std::string_view name, std::string (*op)(std::string_view)) {
    return {name, [op](PluginCall& call) -> Reply { return Json(op(call.args.text("path"))); }};
}

}  // namespace

// basename passes the optional "ext" argument on; when it is absent, no suffix is removed.
std::vector<PluginCommand> PathPlugin::commands() {
    return {
        {"resolve_directory", resolve_directory},
        {"resolve", resolve},
        {"join", [](PluginCall& call) -> Reply { return Json(path_text::join(call.args.text_list("paths"))); }},
        of_path("normalize", path_text::normalize),
        of_path("dirname", path_text::dirname),
        {"basename",
         [](PluginCall& call) -> Reply {
             const std::optional<std::string> ext = call.args.optional_text("ext");
             return Json(path_text::basename(call.args.text("path"), ext));
         }},
        of_path("extname", path_text::extname),
        {"is_absolute", [](PluginCall& call) -> Reply { return Json(path_text::is_absolute(call.args.text("path"))); }},
    };
}

}  // namespace parvel
