/*
 * Scripts an agent's side of a JSON-frame chat for tests. on_frame parses each incoming frame,
 * takes the session id from it, and hands user messages to on_user, which answers according to
 * slash commands. A reply is a list of serialized frames, usually an assistant message between
 * "running" and "completed" task frames, with an exit flag. Two pieces of state span calls:
 * waiting_run_ holds a /wait run that only a matching user_cancel ends, and tool_runs_ maps
 * announced tool call ids to their runs until a tool_completed or tool_failed frame closes them.
 */
#include "chat.hpp"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>

namespace fake_agent {
namespace {

using Json = nlohmann::ordered_json;

std::string next_id(const char* prefix) {
    // One counter serves every prefix, so ids never repeat within a process: "run-1", then "a-2".
    static std::atomic<int> counter{0};
    return std::string(prefix) + std::to_string(++counter);
}

// Compact output without ASCII escaping. Invalid UTF-8 is replaced instead of throwing.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

bool starts_with_word(const std::string& text, const std::string& word) {
    // Matches the word alone or followed by a space, so "/flood-long 3" does not count as
    // "/flood".
    return text == word || text.rfind(word + " ", 0) == 0;
}

std::string rest_after(const std::string& text, const std::string& word) {
    // Skips the word and the space after it; the bare word gives an empty string.
    return text.size() > word.size() ? text.substr(word.size() + 1) : std::string();
}

// Texts the Markdown library takes seconds to minutes on: one short enough to be rendered as
// Markdown (emphasis marks that never close, 16 KB), one long (nested quotes, open links and
// emphasis marks, ~120 KB).
std::string hostile_short() {
    std::string text = "慢";
    // 5400 × 3 bytes plus a 3-byte lead gives 16203 bytes.
    for (int i = 0; i < 5400; ++i) text += "*b_";
    return text;
}

std::string hostile_long() {
    std::string text;
    // Lines of 1 to 300 ">" marks add 45150 bytes plus 900 for " q\n". The two loops below add
    // 30000 and 45000 bytes.
    for (int depth = 1; depth <= 300; ++depth) text += std::string(static_cast<size_t>(depth), '>') + " q\n";
    for (int i = 0; i < 15000; ++i) text += "[a";
    text += "\n\n";
    for (int i = 0; i < 15000; ++i) text += "*b_";
    return text;
}

// Arguments may ask for long texts without spelling them out: {"$repeat": [text, n]} stands for
// the text n times over, anywhere in the arguments.
Json expand_repeats(const Json& value) {
    if (value.is_object() && value.size() == 1 && value.contains("$repeat")) {
        const Json& repeat = value["$repeat"];
        // A negative or fractional count is not unsigned, so such an object is kept and its
        // members are expanded instead. {"$repeat":["ab",3]} becomes "ababab".
        if (repeat.is_array() && repeat.size() == 2 && repeat[0].is_string() && repeat[1].is_number_unsigned()) {
            const std::string unit = repeat[0];
            std::string text;
            text.reserve(unit.size() * repeat[1].get<size_t>());
            for (size_t i = 0; i < repeat[1].get<size_t>(); ++i) text += unit;
            return text;
        }
    }
    // Scalars come back unchanged. Arrays and objects are copied with each element expanded.
    if (!value.is_structured()) return value;
    Json expanded = value;
    for (auto& item : expanded) item = expand_repeats(item);
    return expanded;
}

// A long reply: its number, then a paragraph repeated to the length asked for (in characters).
std::string long_reply(int number, size_t chars) {
    const std::string lead = "长消息第 " + std::to_string(number) + " 条。";
    const std::string paragraph = "这是一段很长的回复正文，反复出现。\n";
    std::string text = lead;
    // Lengths in characters: every character here but the digits and blanks takes three bytes.
    size_t count = 8 + std::to_string(number).size();
    while (count < chars) {
        text += paragraph;
        // The paragraph is 18 characters, and only whole paragraphs are added, so the result can
        // overshoot. Number 3 with 50 characters asked goes 9, 27, 45, 63.
        count += 18;
    }
    return text;
}

}  // namespace

std::string Chat::task(const std::string& run, const std::string& status) const {
    // session_ stays empty until some incoming frame has carried a session_id.
    return dump(Json{{"type", "task"}, {"run_id", run}, {"status", status}, {"session_id", session_}});
}

std::string Chat::assistant(const std::string& text) const {
    const Json message{{"id", next_id("a-")}, {"role", "assistant"}, {"content", Json::array({Json{{"type", "text"}, {"text", text}}})}};
    return dump(Json{{"type", "assistant"}, {"session_id", session_}, {"message", message}, {"timestamp", std::time(nullptr)}});
}

ChatReply Chat::on_user(const std::string& content) {
    ChatReply reply;
    // /exit sends no frames at all.
    if (content == "/exit") {
        reply.exit = true;
        return reply;
    }
    const std::string run = next_id("run-");
    reply.frames.push_back(task(run, "running"));
    if (content == "/wait") {
        // No "completed" frame follows. A later /wait replaces the run being waited on.
        waiting_run_ = run;
    } else if (starts_with_word(content, "/tool")) {
        const std::string call = rest_after(content, "/tool");
        const size_t space = call.find(' ');
        const std::string name = call.substr(0, space);
        // Parsing without exceptions turns malformed arguments into a discarded value, which the
        // next line replaces with an empty object.
        Json args = space == std::string::npos ? Json::object() : Json::parse(call.substr(space + 1), nullptr, false);
        args = args.is_discarded() ? Json::object() : expand_repeats(args);
        const std::string call_id = next_id("call-");
        // The run stays open until a tool result frame names this call id.
        tool_runs_[call_id] = run;
        reply.frames.push_back(dump(Json{{"type", "tool_started"}, {"session_id", session_}, {"tool_call_id", call_id}, {"tool_name", name}, {"args", args}}));
    } else if (starts_with_word(content, "/flood")) {
        const int count = std::atoi(rest_after(content, "/flood").c_str());
        for (int n = 1; n <= count; ++n) reply.frames.push_back(assistant("洪水第 " + std::to_string(n) + " 条，一条短短的消息。"));
        // Flood messages end with an exit and no "completed" frame.
        reply.exit = true;
    } else if (starts_with_word(content, "/flood-long")) {
        const std::string rest = rest_after(content, "/flood-long");
        const int count = std::atoi(rest.c_str());
        // With no second number, find returns npos, and npos + 1 wraps to 0, so "/flood-long 3"
        // asks for 3 characters.
        const size_t chars = std::strtoull(rest.substr(rest.find(' ') + 1).c_str(), nullptr, 10);
        for (int n = 1; n <= count; ++n) reply.frames.push_back(assistant(long_reply(n, chars)));
        reply.frames.push_back(task(run, "completed"));
    } else if (content == "/hostile" || content == "/hostile-long") {
        reply.frames.push_back(assistant(content == "/hostile" ? hostile_short() : hostile_long()));
        reply.frames.push_back(task(run, "completed"));
    } else if (starts_with_word(content, "/link")) {
        const std::string url = rest_after(content, "/link");
        reply.frames.push_back(assistant("[" + url + "](" + url + ")"));
        reply.frames.push_back(task(run, "completed"));
    } else {
        reply.frames.push_back(assistant("收到：" + content));
        reply.frames.push_back(task(run, "completed"));
    }
    return reply;
}

ChatReply Chat::on_frame(const std::string& text) {
    const Json message = Json::parse(text, nullptr, false);
    if (!message.is_object()) return {};
    const std::string type = message.value("type", "");
    // Taken from any frame before it is handled, so replies to this same frame already carry the
    // new id.
    if (message.contains("session_id") && message["session_id"].is_string()) session_ = message["session_id"];
    if (type == "user" && message.contains("message") && message["message"].is_object()) {
        return on_user(message["message"].value("content", ""));
    }
    // A cancel for any other run, or when nothing is waiting, gets no reply.
    if (type == "user_cancel" && !waiting_run_.empty() && message.value("run_id", "") == waiting_run_) {
        ChatReply reply{{task(waiting_run_, "cancelled")}};
        waiting_run_.clear();
        return reply;
    }
    if (type == "tool_completed" || type == "tool_failed") {
        const auto open = tool_runs_.find(message.value("tool_call_id", ""));
        if (open == tool_runs_.end()) return {};
        // The tool result frame is echoed in full as the assistant text, followed by completion of
        // the tool's run.
        ChatReply reply{{assistant(text), task(open->second, "completed")}};
        tool_runs_.erase(open);
        return reply;
    }
    return {};
}

}  // namespace fake_agent
