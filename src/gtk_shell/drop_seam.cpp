/*
 * With test seams on, plays scripted file drops: each non-blank line written to the pipe named by
 * the environment variable is JSON giving a window, paths and a position. Each line is fed to that
 * window's drop tracker as motion, data and drop.
 */
#include "gtk_shell/drop_seam.hpp"

#if PARVEL_TEST_SEAMS

#include <cstdio>
#include <cstdlib>

#include "platform/linux/x11_targets.hpp"
#include "gtk_shell/gtk_window.hpp"
#include "gtk_shell/line_pipe.hpp"

namespace parvel::gtk {
namespace {

void play(ShellApi& shell, const Json& drop) {
    // A missing key or wrong value type throws out to play_line, which reports it.
    auto window = std::dynamic_pointer_cast<GtkWindowRecord>(shell.get_window(drop.at("window").get<std::string>()));
    if (!window || window->file_drop() == nullptr) {
        std::fprintf(stderr, "[drops] no window takes drops as %s\n", drop.at("window").dump().c_str());
        return;
    }
    std::string uri_list;
    for (const auto& path : drop.at("paths")) {
        // Paths that file_uri cannot turn into a URI are left out; each URI ends with CRLF, as
        // text/uri-list needs.
        if (auto uri = platform::x11::file_uri(path.get<std::string>())) uri_list += *uri + "\r\n";
    }
    const PhysicalPosition at{drop.at("x").get<std::int32_t>(), drop.at("y").get<std::int32_t>()};
    FileDropTracker& tracker = window->file_drop()->tracker();
    // The URI list is handed over only if the tracker takes the first motion; the second motion
    // and the drop run in both cases.
    if (tracker.motion(at)) tracker.data(uri_list);
    tracker.motion(at);
    tracker.drop(at);
}

void play_line(ShellApi& shell, std::string_view line) {
    // Blank lines are ignored.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return;
    try {
        play(shell, Json::parse(line));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[drops] cannot play a drop: %s\n", e.what());
    }
}

}  // namespace

void install_drop_seam(ShellApi& shell) {
    const char* script = std::getenv(kDropScriptEnv);
    // With the variable unset or empty, no seam is installed.
    if (script == nullptr || script[0] == '\0') return;
    // The handler holds `shell` by reference, so the shell must outlive the pipe, which is kept
    // for the whole process below.
    auto pipe = LinePipe::open(script, [&shell](std::string_view line) { play_line(shell, line); });
    if (!pipe) {
        std::fprintf(stderr, "[drops] no drops will be played: %s\n", pipe.error().c_str());
        return;
    }
    std::fprintf(stderr, "[drops] playing each line written to the pipe %s\n", script);
    // Lives as long as the process, like the shell it plays into.
    static_cast<void>(pipe->release());
}

}  // namespace parvel::gtk

#endif
