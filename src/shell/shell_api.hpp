#pragma once
// What commands need of the webview shell: GtkShell for the application, MemoryShell for tests
// and parvel2-invoke. Callable from any thread; notes as on Window (shell/window.hpp).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/expected.hpp"
#include "kit/json_write.hpp"
#include "shell/window.hpp"

namespace parvel {

class AppState;

class ShellApi {
public:
    virtual ~ShellApi() = default;

    // The application-data directory (the roaming data root joined with the identifier).
    // Resolving it only computes the path.
    virtual Expected<std::filesystem::path> app_data_dir() const = 0;  // no main thread
    // The folder of the shipped resources (ffmpeg, the editor bridge).
    virtual std::filesystem::path resource_dir() const = 0;  // no main thread
    // The managed application state, or null before the setup hook registered it.
    virtual AppState* app_state() = 0;  // no main thread
    // Registers the managed state; false (and nothing changes) when one is registered already.
    virtual bool manage_app_state(std::unique_ptr<AppState> state) = 0;  // no main thread

    // Events to the pages: one window by label, or every window. A label without a window
    // receives nothing; failures are dropped. Both post to main.
    virtual void emit_to(std::string_view label, std::string_view event, const Json& payload) = 0;
    virtual void emit_all(std::string_view event, const Json& payload) = 0;

    // Windows by label. A label is unique: building a second window with it fails.
    virtual WindowHandle get_window(std::string_view label) = 0;  // no main thread
    virtual Expected<WindowHandle> create_window(const WindowSetup& setup) = 0;  // waits for main
    virtual std::vector<std::string> window_labels() = 0;  // no main thread

    // Ends the event loop; the process then exits with `code` after the exit event.
    virtual void request_exit(int code) = 0;  // posts to main

    // The page of window `label` started or stopped listening to `event`: the shell then
    // knows whether the page handles, say, its window's close requests itself. Posts to main.
    virtual void set_page_listening(std::string_view label, std::string_view event, bool on) {}
};

}  // namespace parvel
