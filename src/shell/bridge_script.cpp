#include "shell/bridge_script.hpp"

namespace parvel {
namespace {

// JSON text that is also a valid JavaScript expression (no raw U+2028/U+2029, pure ASCII).
std::string js_value(const Json& value) { return value.dump(-1, ' ', true, Json::error_handler_t::replace); }

// Globals such as fetch, JSON.stringify, Reflect.apply and dispatchEvent are captured once when
// the script runs, so a page that later replaces them does not change the bridge. An answer
// event's lastEventId is "<id> ok" or "<id> error"; a numeric ok answer is a ticket, fetched as
// bytes from the answer path, and unknown ids are ignored. listen counts handlers per event name,
// so only the first listener and the last unlisten tell the shell: listening twice to "x" sends
// one listen, and the unlisten goes only after both handlers are removed.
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
  const send = (command, contentType, body, argsHead) => {
    if (typeof command !== "string" || typeof contentType !== "string" ||
        !(typeof body === "string" || isBytes(body)) || !(argsHead === undefined || typeof argsHead === "string")) {
      return Promise.reject(new Refusal("a bridge call takes a command, a content type and a text or byte body"));
    }
    const headers = { __proto__: null, "Content-Type": contentType, "X-Parvel-Key": key };
    if (argsHead !== undefined) headers["X-Parvel-Args"] = argsHead;
    return post("app://localhost/__ipc/" + encode(command), { __proto__: null, method: "POST", headers, body });
  };
  // Calls with JSON arguments go to the shell's message handler, which only the relay in the
  // bridge's own script world reaches: a call is an event on the document carrying the
  // arguments, the answer an event back: the JSON text, the error text, or the ticket of an
  // answer of bytes, collected here with the key.
  const doc = document;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Message = MessageEvent;
  const Failure = Error;
  const pending = new Map();
  let nextCall = 1;
  const collect = (ticket) =>
    post("app://localhost@ANSWER_PATH@" + ticket, { __proto__: null, method: "POST", headers: { __proto__: null, "X-Parvel-Key": key } })
      .then((response) => response.ok ? response.arrayBuffer()
        : response.text().then((text) => { throw new Failure(text); }));
  apply(EventTarget.prototype.addEventListener, doc, ["@ANSWER_EVENT@", (event) => {
    const meta = String(event.lastEventId);
    const space = meta.indexOf(" ");
    const id = Number(meta.slice(0, space));
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    const data = event.data;
    if (meta.slice(space + 1) !== "ok") call.reject(new Failure(String(data)));
    else if (typeof data === "number") collect(data).then(call.resolve, call.reject);
    else call.resolve(String(data));
  }]);
  const invoke = (command, args) => {
    if (typeof command !== "string" || typeof args !== "string") {
      return Promise.reject(new Refusal("a bridge call takes a command and its arguments as JSON text"));
    }
    return new Promise((resolve, reject) => {
      const id = nextCall++;
      pending.set(id, { __proto__: null, resolve, reject });
      apply(dispatch, doc, [new Message("@CALL_EVENT@", { data: args, lastEventId: id + " " + command })]);
    });
  };
  let nextId = 1;
  // The shell learns which events the page listens to (a page that listens to its window's
  // close requests closes the window itself).
  const tell = (command, event) => invoke("plugin:event|" + command, toJson({ event })).catch(() => {});
  const bridge = Object.freeze({
    label,
    send,
    invoke,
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

// Runs in the bridge's own script world, in the top frame only: no page script reaches the
// message handler or this closure. It hands the page's call events to the handler and its
// answers back as events: the text, or the ticket of an answer of bytes.
constexpr std::string_view kRelayTemplate = R"JS((() => {
  "use strict";
  const handler = window.webkit.messageHandlers.@HANDLER@;
  const doc = document;
  const answer = (id, kind, data) =>
    doc.dispatchEvent(new MessageEvent("@ANSWER_EVENT@", { data, lastEventId: id + " " + kind }));
  doc.addEventListener("@CALL_EVENT@", (event) => {
    const meta = String(event.lastEventId);
    const space = meta.indexOf(" ");
    if (space < 1) return;
    const id = meta.slice(0, space);
    const args = event.data;
    const sent = typeof args === "string"
      ? handler.postMessage([meta.slice(space + 1), args])
      : Promise.reject(new Error("a bridge call takes a command and its arguments as JSON text"));
    sent.then((data) => answer(id, "ok", data),
      (error) => answer(id, "error", error instanceof Error ? error.message : String(error)));
  });
})();
)JS";

// The search restarts after the inserted value, so a value that contains the marker is not
// replaced again and the loop ends; every occurrence in the original text is replaced.
void replace(std::string& text, std::string_view marker, std::string_view value) {
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
        text.replace(at, marker.size(), value);
    }
}

// Both templates take their event names from here, so the bridge and the relay stay on one
// channel.
void replace_channel_names(std::string& script) {
    replace(script, "@CALL_EVENT@", kBridgeCallEvent);
    replace(script, "@ANSWER_EVENT@", kBridgeAnswerEvent);
}

}  // namespace

// Label and key go in as JSON literals. The listen flag, the answer path and the event names are
// inserted as they are, the last two inside existing string literals. Plug-in scripts follow the
// closure, so they run after __PARVEL__ is defined.
std::string bridge_script(const BridgeScriptOptions& options) {
    std::string script(kTemplate);
    replace(script, "@LABEL@", js_value(options.label));
    replace(script, "@CAN_LISTEN@", options.can_listen ? "true" : "false");
    replace(script, "@KEY@", js_value(options.key));
    replace(script, "@ANSWER_PATH@", kAnswerPathPrefix);
    replace_channel_names(script);
    return script + options.plugin_scripts;
}

// The relay handles every call event whose id part is non-empty. It answers "ok" with the
// handler's reply, and "error" with the message text for any failure or for arguments that are not
// text.
std::string bridge_relay_script() {
    std::string script(kRelayTemplate);
    replace(script, "@HANDLER@", kBridgeMessageHandler);
    replace_channel_names(script);
    return script;
}

// The guard makes the script do nothing in a page without the bridge. The event name is encoded
// with js_value like the payload, so any name becomes a valid string literal.
std::string emit_script(std::string_view event, const Json& payload) {
    return "window.__PARVEL__ && window.__PARVEL__._emit(" + js_value(Json(std::string(event))) + ", " +
           js_value(payload) + ");";
}

}  // namespace parvel
