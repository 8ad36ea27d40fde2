#include "gtk_shell/bridge_messages.hpp"

#include <memory>
#include <optional>

#include "gtk_platform/g_owned.hpp"
#include "gtk_platform/main_thread.hpp"
#include "shell/bridge_guard.hpp"

namespace parvel::gtk {
namespace {

constexpr std::string_view kRefused = "bridge call refused: ";
constexpr std::string_view kNotACall = "a call is a command and its arguments as JSON text";

// The text of one string element of an array value; nothing for anything else.
std::optional<std::string> string_at(JSCValue* array, unsigned index) {
    const GObjectPtr<JSCValue> element(jsc_value_object_get_property_at_index(array, index));
    if (!element || !jsc_value_is_string(element.get())) return std::nullopt;
    const GFreed<> text(jsc_value_to_string(element.get()));
    return std::string(text.get());
}

// The relay posts [command, arguments]: exactly two texts.
std::optional<BridgeCall> call_of(JSCValue* value, const std::string& label) {
    if (!jsc_value_is_array(value)) return std::nullopt;
    const GObjectPtr<JSCValue> length(jsc_value_object_get_property(value, "length"));
    if (!length || !jsc_value_is_number(length.get()) || jsc_value_to_int32(length.get()) != 2) {
        return std::nullopt;
    }
    auto command = string_at(value, 0);
    auto args = string_at(value, 1);
    if (!command || !args) return std::nullopt;
    return BridgeCall{std::move(*command), label, "application/json", Bytes(args->begin(), args->end()),
                      CallStages::start()};
}

// A reply still owed, with the context its value is made in: both belong to the main thread, so
// the reply is answered and released there (see main_thread_shared).
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;

    PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
};

void reply_error(WebKitScriptMessageReply* reply, std::string_view text) {
    const std::string message(text);
    webkit_script_message_reply_return_error_message(reply, message.c_str());
}

}  // namespace

void BridgeMessages::receive(std::optional<std::string> label, std::string_view view_uri,
                             JSCValue* value, WebKitScriptMessageReply* reply) {
    if (auto refusal = refusal_of_message({label, view_uri})) {
        reply_error(reply, std::string(kRefused) + *refusal);
        return;
    }
    auto call = call_of(value, *label);
    if (!call) {
        reply_error(reply, std::string(kRefused) + std::string(kNotACall));
        return;
    }
    // The call's callback is destroyed on the worker that served it, possibly after the answer ran.
    auto pending = main_thread_shared(std::make_unique<PendingReply>(reply, jsc_value_get_context(value)));
    auto stages = call->stages;
    CallStages::mark(stages, &CallStages::read);
    std::string command = call->command;
    start_call(routes_, shell_, std::move(*call), [this, pending, stages, command, label = *label](Answer answer) {
        CallStages::mark(stages, &CallStages::answered);
        auto owed = std::make_shared<Answer>(std::move(answer));
        // Posted work runs even while the loop ends, so the reply is never left owing.
        post_to_main([this, pending, owed, stages, command, label] {
            switch (owed->kind) {
                case Answer::Kind::Json: {
                    const GOwned<GBytes, g_bytes_unref> text(g_bytes_new(owed->text.data(), owed->text.size()));
                    const GObjectPtr<JSCValue> json(jsc_value_new_string_from_bytes(pending->context, text.get()));
                    webkit_script_message_reply_return_value(pending->reply, json.get());
                    break;
                }
                case Answer::Kind::Bytes: {
                    const double ticket = static_cast<double>(tickets_.put(label, std::move(owed->bytes)));
                    const GObjectPtr<JSCValue> number(jsc_value_new_number(pending->context, ticket));
                    webkit_script_message_reply_return_value(pending->reply, number.get());
                    break;
                }
                case Answer::Kind::Error:
                    reply_error(pending->reply, owed->text);
                    break;
            }
            if (stages) stages->report(command);
        });
    });
}

}  // namespace parvel::gtk
