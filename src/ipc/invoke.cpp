/*
 * Every copy of a Responder shares one State. Whichever comes first, a respond call or the
 * destruction of the last copy, claims the atomic flag and delivers the sink's only answer.
 */
#include "ipc/invoke.hpp"

#include <atomic>

namespace parvel {

struct Responder::State {
    Sink sink;
    std::string command;
    std::atomic<bool> answered{false};

    ~State() {
        if (!answered.exchange(true) && sink) {
            sink(Answer::error("command " + command + " ended without an answer"));
        }
    }
};

Responder::Responder(Sink sink, std::string command) : state_(std::make_shared<State>()) {
    state_->sink = std::move(sink);
    state_->command = std::move(command);
}

void Responder::respond(Answer answer) const {
    // A default-constructed Responder has no state and ignores respond.
    if (!state_ || state_->answered.exchange(true)) return;
    if (state_->sink) state_->sink(std::move(answer));
}

bool Responder::answered() const { return state_ && state_->answered.load(); }

}  // namespace parvel
