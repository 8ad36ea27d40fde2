#include "shell/bridge_script.hpp"

namespace parvel {
namespace {

// JSON text that is also a valid JavaScript expression (no raw U+2028/U+2029, pure ASCII).
std::string js_value(const Json& value) { return value.dump(-1, ' ', true, Json::error_handler_t::replace); }

constexpr std::string_view kTemplate = R"JS((() => {
  "use strict";
  const label = @LABEL@;
  const canListen = @CAN_LISTEN@;
  const key = @KEY@;
  const handlers = new Map();
  const counts = new Map();
  const post = window.fetch.bind(window);
  const encode = encodeURIComponent;
  const toJson = JSON.stringify;
  const apply = Reflect.apply;
  const isView = ArrayBuffer.isView;
  const bufferLength = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, "byteLength").get;
  const Refusal = TypeError;
  const isBytes = (body) => {
    if (isView(body)) return true;
    try {
      apply(bufferLength, body, []);
      return true;
    } catch {
      return false;
    }
  };
  // The key never leaves this closure, so every request that carries it is built here: text or
  // bytes in one piece (WebKit ends the process reading a Blob or form body), from objects without
  // a prototype, so no getter a page puts on Object.prototype sees the headers.
  const send = (command, contentType, body) => {
    if (typeof command !== "string" || typeof contentType !== "string" ||
        !(typeof body === "string" || isBytes(body))) {
      return Promise.reject(new Refusal("a bridge call takes a command, a content type and a text or byte body"));
    }
    const headers = { __proto__: null, "Content-Type": contentType, "X-Parvel-Key": key };
    return post("app://localhost/__ipc/" + encode(command), { __proto__: null, method: "POST", headers, body });
  };
  let nextId = 1;
  // The shell learns which events the page listens to (a page that listens to its window's
  // close requests closes the window itself).
  const tell = (command, event) =>
    send("plugin:event|" + command, "application/json", toJson({ event })).catch(() => {});
  const bridge = Object.freeze({
    label,
    send,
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
      const name = String(event);
      const id = nextId++;
      handlers.set(id, { event: name, handler });
      const count = (counts.get(name) || 0) + 1;
      counts.set(name, count);
      if (count === 1) tell("listen", name);
      return id;
    },
    unlisten(id) {
      const entry = handlers.get(id);
      if (!entry) return;
      handlers.delete(id);
      const count = counts.get(entry.event) - 1;
      if (count > 0) {
        counts.set(entry.event, count);
      } else {
        counts.delete(entry.event);
        tell("unlisten", entry.event);
      }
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
