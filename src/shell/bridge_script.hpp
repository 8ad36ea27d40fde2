#pragma once
// The script the shell injects at document start into the top frame of each of its views:
// the frozen `window.__PARVEL__` with the view's label, `invoke` (calls with JSON arguments,
// through the message handler), `send` (calls with a byte body, as requests: it holds the
// invoke key, which no page script can read) and the event hub.
#include <string>
#include <string_view>

#include "kit/json_write.hpp"
#include "shell/bridge_wire.hpp"

namespace parvel {

struct BridgeScriptOptions {
    std::string label;
    std::string key;
    // False for a window whose grants do not include listening to events: `listen` then throws.
    bool can_listen = true;
    // Page scripts of the plug-ins, run after the global exists.
    std::string plugin_scripts;
};

std::string bridge_script(const BridgeScriptOptions& options);

// The bridge's own script world and its message handler: the shell registers the handler in
// that world only, and injects the relay there (top frame, our own pages), so that no page
// script, in the top frame or any other, can post to the handler.
inline constexpr std::string_view kBridgeScriptWorld = "parvel-bridge";
inline constexpr std::string_view kBridgeMessageHandler = "parvel";
// The document events between the page's `invoke` and the relay.
inline constexpr std::string_view kBridgeCallEvent = "parvel:call";
inline constexpr std::string_view kBridgeAnswerEvent = "parvel:answer";

// The relay, for the bridge's script world.
std::string bridge_relay_script();

// The statement that delivers one event to a page.
std::string emit_script(std::string_view event, const Json& payload);

}  // namespace parvel
