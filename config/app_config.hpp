#pragma once
// The application configuration the shell is started with: identity, the window that exists
// from the start, the web-security rules and the plug-ins' settings. Fixed at build time.
#include <string>
#include <vector>

#include "kit/json_write.hpp"
#include "config/window_setup.hpp"

namespace parvel::config {

struct AssetProtocolConfig {
    bool enabled = false;
    // Patterns of the files the asset protocol may serve; "$APPDATA" stands for the data folder.
    std::vector<std::string> scope;
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    // Windows the shell creates while the application is built.
    std::vector<WindowSetup> windows;
    // None: pages are served without a Content-Security-Policy header.
    std::string content_security_policy;
    AssetProtocolConfig asset_protocol;
    // Settings by plug-in name, read by each plug-in itself.
    Json plugins = Json::object();
};

AppConfig app_config();

// The updater's settings as compiled in (CMake cache PARVEL_UPDATER_ENDPOINT and
// PARVEL_UPDATER_PUBKEY).
Json updater_settings();

}  // namespace parvel::config
