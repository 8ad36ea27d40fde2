#pragma once
// The script the shell injects at document start into the top frame of each of its views:
// the frozen `window.__PARVEL__` with the view's label, `send` (the only sender of calls: it
// holds the invoke key, which no page script can read) and the event hub.
#include <string>
#include <string_view>

#include "kit/json_write.hpp"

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

// The statement that delivers one event to a page.
std::string emit_script(std::string_view event, const Json& payload);

}  // namespace parvel
