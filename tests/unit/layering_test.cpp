// The layering of the native tree, read from the `#include "…"` lines of src/ and config/: every
// module sits in one layer and includes only modules of lower layers, so the module graph has no
// cycle and nothing below app/ reaches app/. A new module folder fails here until it is placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// One row of the layer table: a name used in violation messages, and the modules placed in it.
struct Layer {
    std::string name;
    std::vector<std::string> modules;
};

// Lowest first. A module may include the modules of earlier layers; modules that share a layer
// stay apart.
const std::vector<Layer>& layers() {
    // A function-local static, so the table is built once. Its order is the layer order that
    // layer_of returns as an index.
    static const std::vector<Layer> table = {
        {"kit", {"kit"}},
        {"platform", {"platform"}},
        {"ipc", {"ipc"}},
        {"libraries and configuration", {"config", "runtime", "text_index", "zip"}},
        {"shell interface", {"shell"}},
        {"command", {"command"}},
        {"workflow", {"workflow"}},
        {"media", {"media"}},
        {"features",
         {"agent", "asset_protocol", "clipboard", "editor_bridge", "http_probe", "sweep", "windows",
          "workflow_files"}},
        {"plug-ins",
         {"plugins/dialogs", "plugins/image", "plugins/opener", "plugins/path", "plugins/process",
          "plugins/single_instance", "plugins/store", "plugins/updater"}},
        {"menus", {"plugins/menu"}},
        {"tray", {"plugins/tray"}},
        {"GTK platform", {"gtk_platform"}},
        {"shell backends", {"gtk_shell", "memory_shell"}},
        {"app", {"app"}},
    };
    return table;
}

// Linear search by position. An unlisted module gives nullopt, which layering_violations reports
// as unplaced.
std::optional<size_t> layer_of(const std::string& module) {
    for (size_t i = 0; i < layers().size(); ++i) {
        const auto& modules = layers()[i].modules;
        if (std::find(modules.begin(), modules.end(), module) != modules.end()) return i;
    }
    return std::nullopt;
}

// The module of a path as includes spell it ("media/image/image_store.hpp" -> "media"). Each
// plug-in is a module of its own.
std::optional<std::string> module_of(const fs::path& path) {
    std::vector<std::string> parts;
    for (const auto& part : path) parts.push_back(part.string());
    // A bare file name with no folder belongs to no module, and callers skip it.
    if (parts.size() < 2) return std::nullopt;
    // "plugins/x/anything" gives "plugins/x". A two-part "plugins/file.hpp" falls through to plain
    // "plugins", which no layer lists.
    if (parts.size() > 2 && parts[0] == "plugins") return "plugins/" + parts[1];
    return parts[0];
}

struct Include {
    std::string file;    // the including file, as includes spell it
    std::string target;  // the quoted path
};

std::string describe(const Include& include) { return include.file + " includes \"" + include.target + "\""; }

// What breaks the layering: a module without a layer, or an include of a module that is not in a
// lower layer.
std::vector<std::string> layering_violations(const std::vector<Include>& includes) {
    std::vector<std::string> found;
    // Keeps each unplaced module to one message, however many includes touch it.
    std::set<std::string> unplaced;
    for (const auto& include : includes) {
        const auto from = module_of(include.file);
        const auto to = module_of(include.target);
        // An include inside one module, or with an end that has no module, never breaks the
        // layering.
        if (!from || !to || *from == *to) continue;
        // Both ends are checked, so an unplaced module is reported whether it includes or is
        // included.
        for (const auto& module : {*from, *to}) {
            if (!layer_of(module) && unplaced.insert(module).second) {
                found.push_back(describe(include) + ": module " + module + " has no layer in the table");
            }
        }
        const auto from_layer = layer_of(*from);
        const auto to_layer = layer_of(*to);
        // Only a strictly lower target passes. An equal index is refused just like an upward
        // include: windows and sweep are both in features, so that include fails. Unplaced ends
        // were reported above and are skipped here.
        if (!from_layer || !to_layer || *to_layer < *from_layer) continue;
        found.push_back(describe(include) + ": " + *from + " (" + layers()[*from_layer].name + ") may not include " +
                        *to + " (" + layers()[*to_layer].name + ")");
    }
    return found;
}

// One cycle of the module graph, each step named by an include on it; empty when there is none.
std::vector<std::string> module_cycle(const std::vector<Include>& includes) {
    // Adjacency by module. emplace keeps only the first include seen for each pair of modules, and
    // that include is the one named in a cycle report.
    std::map<std::string, std::map<std::string, Include>> graph;
    for (const auto& include : includes) {
        const auto from = module_of(include.file);
        const auto to = module_of(include.target);
        if (from && to && *from != *to) graph[*from].emplace(*to, include);
    }
    // Modules not yet visited read as 0 through map default insertion.
    std::map<std::string, int> state;  // 1: on the path, 2: done
    std::vector<std::string> path;
    std::vector<std::string> cycle;
    // Depth-first search written as a generic lambda that is passed itself so it can recurse. It
    // returns true as soon as one cycle is found, and every caller returns at once without popping
    // path.
    auto visit = [&](auto& self, const std::string& node) -> bool {
        state[node] = 1;
        path.push_back(node);
        for (const auto& [next, include] : graph[node]) {
            // An edge back to a module still on the path closes a cycle. The ring runs from that
            // module's place in path to the current module and back, e.g. config -> shell ->
            // config.
            if (state[next] == 1) {
                auto start = std::find(path.begin(), path.end(), next);
                std::vector<std::string> ring(start, path.end());
                ring.push_back(next);
                std::string line = "cycle: " + ring.front();
                for (size_t i = 1; i < ring.size(); ++i) line += " -> " + ring[i];
                cycle.push_back(line);
                // Each consecutive pair of the ring is an edge of graph, so at() finds the include
                // that created it.
                for (size_t i = 0; i + 1 < ring.size(); ++i) cycle.push_back("  " + describe(graph[ring[i]].at(ring[i + 1])));
                return true;
            }
            // Modules marked done (2) were fully searched without finding a cycle, so they are not
            // entered again.
            if (state[next] == 0 && self(self, next)) return true;
        }
        state[node] = 2;
        path.pop_back();
        return false;
    };
    // Roots are copied first because visit's graph[node] adds entries for modules that include
    // nothing. Only modules with outgoing includes start a search.
    std::vector<std::string> nodes;
    for (const auto& [node, _] : graph) nodes.push_back(node);
    for (const auto& node : nodes) {
        // Stops at the first cycle found, so at most one is reported; search starts in the map's
        // sorted module order.
        if (state[node] == 0 && visit(visit, node)) break;
    }
    return cycle;
}

// The quoted includes of every source under src/ and config/ that name a module folder.
std::vector<Include> tree_includes(const fs::path& root) {
    // Matches only quoted includes and allows spaces around '#'. Angle-bracket includes do not
    // match.
    static const std::regex kInclude(R"re(^\s*#\s*include\s+"([^"]+)")re");
    std::vector<Include> found;
    // Files under src/ are named relative to src/ ("media/x.cpp") and files under config/ relative
    // to the root ("config/x.hpp"), so both read as includes spell them.
    for (const auto& [dir, base] : {std::pair{root / "src", root / "src"}, std::pair{root / "config", root}}) {
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp" && ext != ".h" && ext != ".c")) continue;
            const std::string file = entry.path().lexically_relative(base).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            std::smatch match;
            while (std::getline(in, line)) {
                if (!std::regex_search(line, match, kInclude)) continue;
                const fs::path target = match[1].str();
                const std::string head = target.begin()->string();
                // Keeps a target only when its first component is config or a folder under src/.
                // Targets that name no module folder are dropped.
                if (head == "config" || fs::is_directory(root / "src" / head)) found.push_back({file, target.generic_string()});
            }
        }
    }
    return found;
}

std::string lines(const std::vector<std::string>& items) {
    std::ostringstream out;
    for (const auto& item : items) out << item << "\n";
    return out.str();
}

TEST(Layering, NativeTreeIncludesOnlyLowerLayers) {
    const auto includes = tree_includes(PARVEL_SOURCE_DIR);
    // Catches a wrong source root, which would find nothing and let both checks pass with nothing
    // to check.
    ASSERT_GT(includes.size(), 100u) << "the scan found almost no includes under " << PARVEL_SOURCE_DIR;
    const auto violations = layering_violations(includes);
    EXPECT_TRUE(violations.empty()) << lines(violations);
    const auto cycle = module_cycle(includes);
    // Under a strictly-lower rule, any cycle also shows up as a violation. This check adds the
    // concrete ring of includes to undo.
    EXPECT_TRUE(cycle.empty()) << lines(cycle);
}

TEST(Layering, RuleOnSampleIncludes) {
    struct Case {
        Include include;
        std::string violation;  // empty: allowed
    };
    const std::vector<Case> cases = {
        {{"command/dispatcher.cpp", "kit/error.hpp"}, ""},
        {{"gtk_shell/gtk_window.cpp", "shell/window.hpp"}, ""},
        {{"gtk_platform/main_thread.cpp", "kit/expected.hpp"}, ""},
        {{"plugins/store/store_plugin.cpp", "plugins/store/kv_store.hpp"}, ""},
        {{"media/image/image_store.cpp", "media/media_kind.hpp"}, ""},
        {{"kit/text.cpp", "app/run.hpp"},
         "kit/text.cpp includes \"app/run.hpp\": kit (kit) may not include app (app)"},
        {{"config/app_config.hpp", "shell/window.hpp"},
         "config/app_config.hpp includes \"shell/window.hpp\": config (libraries and configuration) may not include "
         "shell (shell interface)"},
        {{"shell/window.hpp", "gtk_shell/gtk_window.hpp"},
         "shell/window.hpp includes \"gtk_shell/gtk_window.hpp\": shell (shell interface) may not include gtk_shell "
         "(shell backends)"},
        {{"clipboard/staging.cpp", "gtk_platform/gtk_clipboard.hpp"},
         "clipboard/staging.cpp includes \"gtk_platform/gtk_clipboard.hpp\": clipboard (features) may not "
         "include gtk_platform (GTK platform)"},
        {{"media/media_jobs.cpp", "sweep/sweep.hpp"},
         "media/media_jobs.cpp includes \"sweep/sweep.hpp\": media (media) may not include sweep (features)"},
        {{"windows/window_commands.cpp", "sweep/sweep.hpp"},
         "windows/window_commands.cpp includes \"sweep/sweep.hpp\": windows (features) may not include sweep "
         "(features)"},
        {{"plugins/store/store_plugin.cpp", "plugins/updater/updater.hpp"},
         "plugins/store/store_plugin.cpp includes \"plugins/updater/updater.hpp\": plugins/store (plug-ins) may not "
         "include plugins/updater (plug-ins)"},
        {{"gizmo/gizmo.cpp", "kit/text.hpp"},
         "gizmo/gizmo.cpp includes \"kit/text.hpp\": module gizmo has no layer in the table"},
    };
    for (const auto& c : cases) {
        // Each include is judged alone. The expected text pins the whole message format, layer
        // names included; the unplaced gizmo case yields only the no-layer message because its
        // layer lookup then skips.
        const auto found = layering_violations({c.include});
        const auto expected = c.violation.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.violation};
        EXPECT_EQ(found, expected) << describe(c.include);
    }
}

TEST(Layering, CycleNamesAnIncludeOnEachStep) {
    const std::vector<Include> includes = {
        {"config/app_config.hpp", "shell/window.hpp"},
        {"shell/asset_resolver.hpp", "config/asset_table.hpp"},
        {"shell/shell_api.hpp", "kit/expected.hpp"},
    };
    // Modules are searched in sorted order, so the ring starts at config. The shell-to-kit include
    // hangs off the ring and is not listed.
    EXPECT_EQ(module_cycle(includes), (std::vector<std::string>{
                                          "cycle: config -> shell -> config",
                                          "  config/app_config.hpp includes \"shell/window.hpp\"",
                                          "  shell/asset_resolver.hpp includes \"config/asset_table.hpp\"",
                                      }));
    // A single include between two modules cannot form a cycle.
    EXPECT_TRUE(module_cycle({includes[2]}).empty());
}

}  // namespace
