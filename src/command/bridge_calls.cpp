/*
 * Serves a bridge call. serve_call decodes the body, marks the decode stage, and routes the call
 * through a Responder that carries finish, either to the plug-in registry or to the command
 * dispatcher. start_call runs the same work on a call worker. The HTTP variants wrap finish so
 * that each Answer passes through http_answer first.
 */
#include "command/bridge_calls.hpp"

#include "runtime/elastic_pool.hpp"

namespace parvel {
namespace {

std::function<void(Answer)> as_http(std::function<void(HttpAnswer)> finish) {
    return [finish = std::move(finish)](Answer answer) { finish(http_answer(std::move(answer))); };
}

}  // namespace

void serve_call(const BridgeRoutes& routes, ShellApi& shell, BridgeCall call,
                std::function<void(Answer)> finish) {
    Responder responder(std::move(finish), call.command);
    auto args = decode_call_body(call.content_type, std::move(call.body), call.args_header);
    CallStages::mark(call.stages, &CallStages::decoded);
    // A decoding failure answers through the same responder and routes nothing.
    if (!args) {
        responder.respond(Answer::error(args.error()));
        return;
    }
    Invoke invoke{std::move(call.command), std::move(*args), std::move(call.caller_label), responder, &shell};
    // The route is chosen from the command name alone.
    if (is_plugin_call(invoke.name)) {
        routes.plugins->invoke(*routes.grants, std::move(invoke));
    } else {
        deliver_invoke(*routes.commands, std::move(invoke));
    }
}

void start_call(const BridgeRoutes& routes, ShellApi& shell, BridgeCall call,
                std::function<void(Answer)> finish) {
    // The call and finish are moved into the worker. routes is copied, which keeps a share of the
    // plug-ins, while shell is captured by reference and must outlive the call.
    call_workers().spawn([routes, &shell, call = std::move(call), finish = std::move(finish)]() mutable {
        serve_call(routes, shell, std::move(call), std::move(finish));
    });
}

void serve_bridge_call(const BridgeRoutes& routes, ShellApi& shell, BridgeCall call,
                       std::function<void(HttpAnswer)> finish) {
    serve_call(routes, shell, std::move(call), as_http(std::move(finish)));
}

void start_bridge_call(const BridgeRoutes& routes, ShellApi& shell, BridgeCall call,
                       std::function<void(HttpAnswer)> finish) {
    start_call(routes, shell, std::move(call), as_http(std::move(finish)));
}

}  // namespace parvel
