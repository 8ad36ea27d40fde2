#include "gtk_shell/drop_seam.hpp"

#if PARVEL_TEST_SEAMS

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/linux/x11_targets.hpp"
#include "gtk_shell/gtk_window.hpp"

namespace parvel::gtk {
namespace {

struct DropSeam {
    ShellApi& shell;
    std::string script;
};

void play(ShellApi& shell, const Json& drop) {
    auto window = std::dynamic_pointer_cast<GtkWindowRecord>(shell.get_window(drop.at("window").get<std::string>()));
    if (!window || window->file_drop() == nullptr) {
        std::fprintf(stderr, "[drops] no window takes drops as %s\n", drop.at("window").dump().c_str());
        return;
    }
    std::string uri_list;
    for (const auto& path : drop.at("paths")) {
        if (auto uri = platform::x11::file_uri(path.get<std::string>())) uri_list += *uri + "\r\n";
    }
    const PhysicalPosition at{drop.at("x").get<std::int32_t>(), drop.at("y").get<std::int32_t>()};
    FileDropTracker& tracker = window->file_drop()->tracker();
    if (tracker.motion(at)) tracker.data(uri_list);
    tracker.motion(at);
    tracker.drop(at);
}

gboolean on_signal(gpointer data) {
    auto* seam = static_cast<DropSeam*>(data);
    std::ifstream in(seam->script);
    for (std::string line; std::getline(in, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        try {
            play(seam->shell, Json::parse(line));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "[drops] cannot play a drop: %s\n", e.what());
        }
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

void install_drop_seam(ShellApi& shell) {
    const char* script = std::getenv(kDropScriptEnv);
    if (script == nullptr || script[0] == '\0') return;
    std::fprintf(stderr, "[drops] playing the drops of the file named by %s on SIGUSR1\n", kDropScriptEnv);
    // Lives as long as the process: the signal source is never removed.
    g_unix_signal_add(SIGUSR1, on_signal, new DropSeam{shell, script});
}

}  // namespace parvel::gtk

#endif
