#include "shell/bridge_script.hpp"

namespace parvel {
namespace {

// JSON text that is also a valid JavaScript expression (no raw U+2028/U+2029, pure ASCII).
std::string js_value(const Json& value) { return value.dump(-1, ' ', true, Json::error_handler_t::replace); }

constexpr std::string_view kTemplate = R"JS((() => {
  "use strict";
  const label = @LABEL@;
  const canListen = @CAN_LISTEN@;
  const handlers = new Map();
  let nextId = 1;
  const bridge = Object.freeze({
    label,
    key: @KEY@,
    _emit(event, payload) {
      for (const entry of Array.from(handlers.values())) {
        if (entry.event !== event) continue;
        try {
          entry.handler({ event, payload });
        } catch (error) {
          console.error(error);
        }
      }
    },
    listen(event, handler) {
      if (!canListen) throw new Error("event.listen not allowed on window " + label);
      if (typeof handler !== "function") throw new TypeError("listen needs a function");
      const id = nextId++;
      handlers.set(id, { event: String(event), handler });
      return id;
    },
    unlisten(id) {
      handlers.delete(id);
    },
  });
  Object.defineProperty(window, "__PARVEL__", { value: bridge, enumerable: false, configurable: false, writable: false });
})();
)JS";

void replace(std::string& text, std::string_view marker, const std::string& value) {
    text.replace(text.find(marker), marker.size(), value);
}

}  // namespace

std::string bridge_script(const BridgeScriptOptions& options) {
    std::string script(kTemplate);
    replace(script, "@LABEL@", js_value(options.label));
    replace(script, "@CAN_LISTEN@", options.can_listen ? "true" : "false");
    replace(script, "@KEY@", js_value(options.key));
    return script + options.plugin_scripts;
}

std::string emit_script(std::string_view event, const Json& payload) {
    return "window.__PARVEL__ && window.__PARVEL__._emit(" + js_value(Json(std::string(event))) + ", " +
           js_value(payload) + ");";
}

}  // namespace parvel
