#pragma once
// One call from a page: the command name, its arguments, who sent it, and the responder that
// answers it exactly once.
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "ipc/args.hpp"

namespace parvel {

class ShellApi;

// A command's or plug-in operation's success: a JSON value, or raw bytes for the page's
// ArrayBuffer.
using Reply = std::variant<Json, Bytes>;

// What the page receives: a JSON text, raw bytes (an ArrayBuffer), or one error message.
struct Answer {
    enum class Kind { Json, Bytes, Error };
    Kind kind = Kind::Json;
    std::string text;  // JSON text, or the error message
    Bytes bytes;

    static Answer json(std::string json_text) { return {Kind::Json, std::move(json_text), {}}; }
    static Answer raw(Bytes bytes) { return {Kind::Bytes, {}, std::move(bytes)}; }
    static Answer error(std::string message) { return {Kind::Error, std::move(message), {}}; }
};

// Answers a call once. Copies share the call; when the last copy goes away unanswered
// (a task that was dropped), the page still gets an error instead of a promise that never settles.
class Responder {
public:
    using Sink = std::function<void(Answer)>;
    Responder() = default;
    explicit Responder(Sink sink, std::string command = {});

    void respond(Answer answer) const;
    bool answered() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

struct Invoke {
    std::string name;
    Args args;
    std::string caller_label;  // the label the shell recorded for the sending view
    Responder responder;
    ShellApi* shell = nullptr;
};

}  // namespace parvel
