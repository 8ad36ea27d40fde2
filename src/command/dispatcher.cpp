/*
 * Looks up commands by name and runs them. At-once and inline commands run on the delivering
 * thread, while task commands are admitted against a per-window limit and moved onto the runtime.
 * run_command turns the reply, or any exception, into one Answer for the responder. deliver_invoke
 * answers for unknown names, and invoke_and_wait blocks on a promise until the responder fires.
 */
#include "command/dispatcher.hpp"

#include <future>

#include "runtime/elastic_pool.hpp"
#include "shell/shell_api.hpp"

namespace parvel {
namespace {

Answer answer_of(Reply&& reply) {
    // Json replies are serialised to text, and byte replies are passed on raw.
    if (auto* json = std::get_if<Json>(&reply)) return Answer::json(to_json_text(*json));
    return Answer::raw(std::move(std::get<Bytes>(reply)));
}

void run_command(const CommandEntry& entry, Invoke& invoke) {
    Answer answer;
    try {
        invoke.args.set_command(invoke.name);
        CommandCall call{invoke.name, invoke.args, *invoke.shell, invoke.caller_label};
        answer = answer_of(entry.run(call));
    } catch (const CommandError& e) {
        answer = Answer::error(e.what());
    } catch (const std::exception& e) {
        answer = Answer::error(e.what());
    } catch (...) {
        answer = Answer::error("command " + invoke.name + " failed");
    }
    invoke.responder.respond(std::move(answer));
}

}  // namespace

AppState& CommandCall::app_state() const {
    AppState* state = shell.app_state();
    if (state == nullptr) {
        fail("state not managed for field `state` on command `" + name +
             "`. You must call `.manage()` before using this command");
    }
    return *state;
}

std::string too_many_tasks(std::string_view command, std::string_view label, std::size_t limit) {
    return "command " + std::string(command) + " refused: window " + std::string(label) + " already has " +
           std::to_string(limit) + " tasks in flight";
}

Dispatcher::Dispatcher(std::vector<CommandEntry> commands, std::size_t tasks_per_window)
    : tasks_(TaskBound::create(tasks_per_window)) {
    for (auto& entry : commands) commands_.emplace(entry.name, std::move(entry));
}

bool Dispatcher::invoke_handler(Invoke&& invoke) const {
    auto it = commands_.find(invoke.name);
    if (it == commands_.end()) return false;
    const CommandEntry& entry = it->second;
    if (entry.mode == RunMode::Task) {
        // A refused task is still answered. true is returned so that deliver_invoke does not add a
        // not-found error.
        auto ticket = tasks_->admit(invoke.caller_label);
        if (!ticket) {
            invoke.responder.respond(Answer::error(too_many_tasks(invoke.name, invoke.caller_label, tasks_->limit())));
            return true;
        }
        // The invoke and the ticket are moved into shared_ptrs held by the task closure. entry
        // refers into the dispatcher's table, so the dispatcher must outlive the task.
        runtime().spawn([&entry, invoke = std::make_shared<Invoke>(std::move(invoke)),
                         ticket = std::make_shared<TaskBound::Ticket>(std::move(*ticket))] {
            run_command(entry, *invoke);
        });
    } else {
        run_command(entry, invoke);
    }
    return true;
}

void deliver_invoke(const Dispatcher& dispatcher, Invoke&& invoke) {
    // The responder and name are copied before the invoke is moved, so an unknown command can
    // still be answered.
    Responder responder = invoke.responder;
    const std::string name = invoke.name;
    if (!dispatcher.invoke_handler(std::move(invoke))) {
        responder.respond(Answer::error("Command " + name + " not found"));
    }
}

Answer invoke_and_wait(const Dispatcher& dispatcher, ShellApi& shell, std::string name, Args args,
                       std::string caller_label) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answered = promise->get_future();
    Invoke invoke{std::move(name), std::move(args), std::move(caller_label), {}, &shell};
    // The responder is set after the Invoke is built and takes invoke.name, because name has
    // already been moved from.
    invoke.responder = Responder([promise](Answer a) { promise->set_value(std::move(a)); }, invoke.name);
    deliver_invoke(dispatcher, std::move(invoke));
    // This blocks the calling thread until the responder sets the promise; for task commands, that
    // happens on the runtime.
    return answered.get();
}

}  // namespace parvel
