/*
 * Turns the four dialog commands into calls on the installed DialogBackend. Each handler reads and
 * checks its arguments, asks the backend on behalf of the calling window's label, and turns the
 * answer into JSON, with null for a cancelled dialog. A missing backend or a backend error ends
 * the call through fail(). The page script replaces window.alert and window.confirm with calls
 * over the page bridge: alert returns at once and drops any error, while confirm returns the
 * Promise of the parsed answer.
 */
#include "plugins/dialogs/dialog_plugin.hpp"

#include "plugins/dialogs/dialog_backend.hpp"

namespace parvel {
namespace {

// Does nothing on a page without the bridge. A reply that is not ok rejects with its text, and
// alert swallows that rejection because its caller gets no value. An undefined message becomes an
// empty text rather than "undefined".
constexpr std::string_view kDialogScript = R"JS((() => {
  "use strict";
  const bridge = window.__PARVEL__;
  if (!bridge) return;
  const call = (command, args) =>
    bridge.send("plugin:dialog|" + command, "application/json", JSON.stringify(args)).then(async (response) => {
      const text = await response.text();
      if (!response.ok) throw text;
      return JSON.parse(text);
    });
  const text = (message) => (message === undefined ? "" : String(message));
  window.alert = (message) => {
    call("message", { message: text(message) }).catch(() => {});
  };
  window.confirm = (message) => call("confirm", { message: text(message) });
})();
)JS";

// Looked up on every call, so a backend installed or replaced after startup is used by the next
// dialog.
std::shared_ptr<DialogBackend> backend() {
    auto installed = dialog_backend();
    if (!installed) fail(kNoDialogsMessage);
    return installed;
}

// Unwraps a backend result, turning its error text into the command's failure.
template <class T>
T value_or_fail(Expected<T> result) {
    if (!result) fail(result.error());
    return std::move(*result);
}

// An absent or null filters field means no filters. Otherwise each entry is read as a record of
// name and extensions, with errors carrying the options' prefix.
std::vector<FileFilter> read_filters(const RecordReader& options) {
    const Json* filters = options.raw("filters");
    if (filters == nullptr || filters->is_null()) return {};
    return Args::records_of<FileFilter>(*filters, options.error_prefix(), {"name", "extensions"},
                                        [](const RecordReader& filter) {
                                            return FileFilter{filter.text("name"), filter.text_list("extensions")};
                                        });
}

// Options left out altogether give the defaults: one file, not a folder, and no title, path or
// filters. Within a record, a missing multiple or directory is false.
OpenDialogOptions read_open_options(Args& args) {
    return args
        .optional_record<OpenDialogOptions>("options", {"title", "multiple", "directory", "defaultPath", "filters"},
                                            [](const RecordReader& r) {
                                                OpenDialogOptions o;
                                                o.title = r.optional_text("title");
                                                o.multiple = r.optional_boolean("multiple").value_or(false);
                                                o.directory = r.optional_boolean("directory").value_or(false);
                                                o.default_path = r.optional_text("defaultPath");
                                                o.filters = read_filters(r);
                                                return o;
                                            })
        .value_or(OpenDialogOptions{});
}

SaveDialogOptions read_save_options(Args& args) {
    return args
        .optional_record<SaveDialogOptions>("options", {"title", "defaultPath", "filters"},
                                            [](const RecordReader& r) {
                                                SaveDialogOptions o;
                                                o.title = r.optional_text("title");
                                                o.default_path = r.optional_text("defaultPath");
                                                o.filters = read_filters(r);
                                                return o;
                                            })
        .value_or(SaveDialogOptions{});
}

// A missing kind is Info. Any other text than the three names fails with a message listing them;
// for example, kind "fatal" gives "unknown variant `fatal`".
MessageKind read_kind(Args& args) {
    const std::optional<std::string> kind = args.optional_text("kind");
    if (!kind || *kind == "info") return MessageKind::Info;
    if (*kind == "warning") return MessageKind::Warning;
    if (*kind == "error") return MessageKind::Error;
    fail("invalid args `kind` for command `" + args.command() + "`: unknown variant `" + *kind +
         "`, expected one of `info`, `warning`, `error`");
}

// okLabel and cancelLabel are read only for confirm, so the backend never gets button labels for a
// plain message box.
MessageOptions read_message_options(Args& args, bool with_buttons) {
    MessageOptions o;
    o.message = args.text("message");
    o.title = args.optional_text("title");
    o.kind = read_kind(args);
    if (with_buttons) {
        o.ok_label = args.optional_text("okLabel");
        o.cancel_label = args.optional_text("cancelLabel");
    }
    return o;
}

// A cancelled dialog and an empty choice both reply null. With multiple, the reply is the list of
// paths; otherwise it is only the first path as a string, even when the backend returned more.
Reply open_dialog(PluginCall& call) {
    const OpenDialogOptions options = read_open_options(call.args);
    auto chosen = value_or_fail(backend()->open(call.caller_label, options));
    if (!chosen || chosen->empty()) return Json(nullptr);
    if (options.multiple) return Json(*chosen);
    return Json(chosen->front());
}

Reply save_dialog(PluginCall& call) {
    const SaveDialogOptions options = read_save_options(call.args);
    auto chosen = value_or_fail(backend()->save(call.caller_label, options));
    return chosen ? Json(*chosen) : Json(nullptr);
}

// Replies null once the box is closed; the backend's error text becomes the command's failure.
Reply message_dialog(PluginCall& call) {
    const MessageOptions options = read_message_options(call.args, false);
    if (Status shown = backend()->message(call.caller_label, options); !shown) fail(shown.error());
    return Json(nullptr);
}

// Replies with a JSON boolean, which the page script's confirm resolves to.
Reply confirm_dialog(PluginCall& call) {
    const MessageOptions options = read_message_options(call.args, true);
    return Json(value_or_fail(backend()->confirm(call.caller_label, options)));
}

}  // namespace

// The names are what follows "plugin:dialog|", matching the names the page script sends.
std::vector<PluginCommand> DialogPlugin::commands() {
    return {
        {"open", open_dialog},
        {"save", save_dialog},
        {"message", message_dialog},
        {"confirm", confirm_dialog},
    };
}

std::string DialogPlugin::page_script() const { return std::string(kDialogScript); }

}  // namespace parvel
