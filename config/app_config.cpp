/*
 * Builds the start-up configuration from build-time constants. It sets up one main window, enables
 * the asset protocol over every file below the data folder, and passes the updater's settings to
 * the plug-in table. A non-empty test override replaces the compiled-in updater endpoint. The
 * content security policy is left empty.
 */
#include "config/app_config.hpp"

#include "config/test_overrides.hpp"
#include "config/updater_build_settings.hpp"
#include "config/app_identity.hpp"

namespace parvel::config {
namespace {

// The minimum size equals the initial size, so the window can grow from 1280x800 but never shrink
// below it. It is created hidden and without the system frame.
WindowSetup main_window() {
    return WindowBuilder("main", "index.html")
        .title("Parvel 2")
        .inner_size(1280, 800)
        .min_inner_size(1280, 800)
        .visible(false)
        .decorations(false)
        .resizable(true)
        .shadow(true)
        .transparent(false)
        .center(false)
        .focused(true)
        .file_drop(true)
        .setup();
}

}  // namespace

Json updater_settings() {
    // An empty override means the compiled-in endpoint is used, so only a test that sets one
    // changes where the updater looks.
    const std::string& test_endpoint = test_overrides().updater_endpoint;
    return Json{{"endpoints", Json::array({test_endpoint.empty() ? PARVEL_UPDATER_ENDPOINT : test_endpoint})},
                {"pubkey", PARVEL_UPDATER_PUBKEY},
                {"dangerousInsecureTransportProtocol", true}};
}

AppConfig app_config() {
    AppConfig config;
    config.product_name = kProductName;
    config.version = kAppVersion;
    config.identifier = kAppIdentifier;
    config.windows = {main_window()};
    config.asset_protocol = {true, {"$APPDATA/**"}};
    config.plugins["updater"] = updater_settings();
    return config;
}

}  // namespace parvel::config
