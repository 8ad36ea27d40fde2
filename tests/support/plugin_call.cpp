/*
 * Sends a command through the registry with the app grants and blocks until its responder fires,
 * so a test can call a plug-in that answers asynchronously as if it were a plain function.
 */
#include "support/plugin_call.hpp"

#include <gtest/gtest.h>

#include <future>

#include "config/grants.hpp"

namespace parvel::test {

Answer call_plugin(const PluginRegistry& registry, ShellApi& shell, const std::string& label,
                   const std::string& command, const std::string& json_args) {
    // Held by a shared pointer so that the responder, which the plug-in may keep past this frame,
    // owns the promise too.
    auto answered = std::make_shared<std::promise<Answer>>();
    auto answer = answered->get_future();
    Invoke invoke{command, Args::from_json(json_args), label, {}, &shell};
    invoke.responder = Responder([answered](Answer a) { answered->set_value(std::move(a)); }, command);
    registry.invoke(config::app_grants(), std::move(invoke));
    // Waits with no time limit until the responder sets the value.
    return answer.get();
}

Json plugin_json(const PluginRegistry& registry, ShellApi& shell, const std::string& label,
                 const std::string& command, const Json& args) {
    const Answer answer = call_plugin(registry, shell, label, command, to_json_text(args));
    EXPECT_EQ(answer.kind, Answer::Kind::Json) << command << ": " << answer.text;
    // A non-JSON answer parses as null, so the caller gets a value even after the failed
    // expectation.
    return Json::parse(answer.kind == Answer::Kind::Json ? answer.text : "null");
}

}  // namespace parvel::test
