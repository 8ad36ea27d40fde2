// parvel2-invoke NAME JSON: runs one command through the application's dispatcher with an
// in-memory shell; a plug-in call ("plugin:path|join") runs as the page of "main" calls it, with
// the in-memory shell's menus and tray. JSON may be "-" (standard input) or "@FILE". Prints the
// JSON answer (or raw bytes for a raw answer) and exits 0; prints the error text and exits 1.
// parvel2-invoke --list: prints every command name of the dispatcher's table, one per line.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <future>

#include "app/command_table.hpp"
#include "app/plugin_table.hpp"
#include "config/app_config.hpp"
#include "config/grants.hpp"
#include "plugins/menu/menu_presenter.hpp"
#include "plugins/tray/tray_host.hpp"
#include "shell/core_plugins.hpp"
#include "memory_shell/memory_menus.hpp"
#include "memory_shell/memory_shell.hpp"
#include "memory_shell/memory_tray.hpp"
#include "shell/plugin_registry.hpp"

namespace {

bool read_all(std::istream& in, std::string& out) {
    std::ostringstream buf;
    buf << in.rdbuf();
    out = std::move(buf).str();
    return !in.bad();
}

int list_commands() {
    std::vector<std::string> names;
    for (const auto& entry : parvel::application_commands()) names.emplace_back(entry.name);
    std::sort(names.begin(), names.end());
    for (const auto& name : names) std::printf("%s\n", name.c_str());
    return 0;
}

// The plug-ins as the program registers them, called from the page of "main".
parvel::Answer invoke_plugin(parvel::MemoryShell& shell, std::string name, std::string json) {
    parvel::set_menu_presenter(std::make_shared<parvel::MemoryMenus>());
    parvel::set_tray_host(std::make_shared<parvel::MemoryTray>());
    parvel::PluginRegistry registry;
    for (auto& plugin : parvel::core_plugins(parvel::config::app_config())) registry.add(std::move(plugin));
    for (auto& plugin : parvel::shell_facilities()) registry.add(std::move(plugin));
    for (auto& plugin : parvel::app_plugins()) registry.add(std::move(plugin));
    (void)shell.create_window(parvel::WindowBuilder("main", "index.html").setup());
    std::promise<parvel::Answer> answered;
    parvel::Invoke invoke{name, parvel::Args::from_json(std::move(json)), "main", {}, &shell};
    invoke.responder = parvel::Responder([&](parvel::Answer a) { answered.set_value(std::move(a)); }, name);
    registry.invoke(parvel::config::app_grants(), std::move(invoke));
    return answered.get_future().get();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list") return list_commands();
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s COMMAND ['JSON' | - | @FILE] | --list\n", argv[0]);
        return 2;
    }
    std::string json = argc == 3 ? argv[2] : "{}";
    if (json == "-") {
        if (!read_all(std::cin, json)) return 2;
    } else if (json.starts_with("@")) {
        std::ifstream file(json.substr(1), std::ios::binary);
        if (!file || !read_all(file, json)) {
            std::fprintf(stderr, "cannot read %s\n", argv[2] + 1);
            return 2;
        }
    }
    parvel::MemoryShell shell;
    const auto answer = parvel::is_plugin_call(argv[1])
                            ? invoke_plugin(shell, argv[1], std::move(json))
                            : parvel::invoke_and_wait(parvel::application_dispatcher(), shell, argv[1],
                                                      parvel::Args::from_json(std::move(json)));
    switch (answer.kind) {
        case parvel::Answer::Kind::Json:
            std::fwrite(answer.text.data(), 1, answer.text.size(), stdout);
            std::fputc('\n', stdout);
            return 0;
        case parvel::Answer::Kind::Bytes:
            std::fwrite(answer.bytes.data(), 1, answer.bytes.size(), stdout);
            return 0;
        case parvel::Answer::Kind::Error:
            std::fwrite(answer.text.data(), 1, answer.text.size(), stdout);
            std::fputc('\n', stdout);
            return 1;
    }
    return 1;
}
