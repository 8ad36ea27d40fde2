#pragma once
// The bridge's work after the safety checks: decode the body, hand the call to an application
// command or a plug-in, and turn the answer into the response. Runs on a worker thread; the
// shell finishes the request on its main thread from `finish`.
#include <functional>
#include <string>

#include "command/call_stages.hpp"
#include "config/grants.hpp"
#include "command/dispatcher.hpp"
#include "shell/bridge_wire.hpp"
#include "shell/plugin_registry.hpp"

namespace parvel {

class ShellApi;

struct BridgeRoutes {
    const Dispatcher* commands = nullptr;
    // Each call being served holds the plug-ins: one still running when the application ends
    // keeps them until it returns.
    std::shared_ptr<const PluginRegistry> plugins;
    const config::Grants* grants = nullptr;
};

struct BridgeCall {
    std::string command;
    std::string caller_label;
    std::string content_type;
    Bytes body;
    std::shared_ptr<CallStages> stages = {};  // none unless the benchmarks ask
    std::string args_header = {};             // the head of a segment body  // none unless the benchmarks ask
};

// Answers exactly once through `finish`, possibly from another thread (a task's).
void serve_call(const BridgeRoutes& routes, ShellApi& shell, BridgeCall call,
                std::function<void(Answer)> finish);
// The same on one of the call workers; returns at once.
void start_call(const BridgeRoutes& routes, ShellApi& shell, BridgeCall call,
                std::function<void(Answer)> finish);

// The same, answered as the response of a request.
void serve_bridge_call(const BridgeRoutes& routes, ShellApi& shell, BridgeCall call,
                       std::function<void(HttpAnswer)> finish);
void start_bridge_call(const BridgeRoutes& routes, ShellApi& shell, BridgeCall call,
                       std::function<void(HttpAnswer)> finish);

}  // namespace parvel
