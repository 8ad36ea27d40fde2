#pragma once
// What commands need of the webview shell. The GTK shell implements it for the application;
// MemoryShell implements it in memory for tests and the headless command runner.
#include <filesystem>
#include <string_view>

#include "kit/expected.hpp"
#include "kit/json_write.hpp"

namespace parvel {

class AppState;

class ShellApi {
public:
    virtual ~ShellApi() = default;

    // The application-data directory (the roaming data root joined with the identifier).
    // Resolving it only computes the path.
    virtual Expected<std::filesystem::path> app_data_dir() const = 0;
    // The folder of the shipped resources (ffmpeg, the editor bridge).
    virtual std::filesystem::path resource_dir() const = 0;
    // The managed application state, or null before the setup hook registered it.
    virtual AppState* app_state() = 0;

    virtual void emit_to(std::string_view label, std::string_view event, const Json& payload) = 0;
    virtual void emit_all(std::string_view event, const Json& payload) = 0;
};

}  // namespace parvel
