/*
 * Answers dialogs from a JSON-lines script file. Each request is first appended to
 * "<script>.requests" and then takes the next unread line of the script. The count of used lines
 * is kept under a mutex, so concurrent dialogs take lines in turn. open, save, message and confirm
 * each turn their options into JSON for the log and read the answer leniently, treating a value of
 * the wrong type as cancelled or false. scripted_dialogs_from_env builds the backend from an
 * absolute path in the environment.
 */
#include "plugins/dialogs/scripted_dialogs.hpp"

#include <cstdlib>
#include <fstream>
#include <string>

#include "kit/json_depth.hpp"

namespace parvel {
namespace fs = std::filesystem;
namespace {

Json filters_json(const std::vector<FileFilter>& filters) {
    Json out = Json::array();
    for (const auto& f : filters) out.push_back(Json{{"name", f.name}, {"extensions", f.extensions}});
    return out;
}

Json optional_json(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// Indexes kKinds by the enum's value, so the array's order must follow Info, Warning, Error.
Json message_json(const MessageOptions& o) {
    static constexpr const char* kKinds[] = {"info", "warning", "error"};
    return Json{{"message", o.message},
                {"title", optional_json(o.title)},
                {"kind", kKinds[static_cast<int>(o.kind)]},
                {"okLabel", optional_json(o.ok_label)},
                {"cancelLabel", optional_json(o.cancel_label)}};
}

}  // namespace

ScriptedDialogs::ScriptedDialogs(fs::path script) : script_(std::move(script)) {}

Expected<Json> ScriptedDialogs::next_answer(std::string_view kind, const std::string& owner, Json options) {
    // The lock covers both the log append and the line count, so requests appear in the log in the
    // order they take answers.
    std::lock_guard lock(mutex_);
    {
        // The log is opened in append mode for each request and closed at the end of this block,
        // before the script is read.
        std::ofstream log(script_.string() + ".requests", std::ios::app);
        log << to_json_text(Json{{"kind", kind}, {"owner", owner}, {"options", std::move(options)}}) << "\n";
        if (!log) return Failure{"cannot record the dialog request"};
    }
    // Read anew each time, so a test may add answers as it goes.
    std::ifstream in(script_);
    std::string line;
    // Lines already used are skipped by counting. A line is used up even when it fails to parse,
    // so the next dialog takes the line after it.
    for (std::size_t index = 0; std::getline(in, line); ++index) {
        if (index < used_) continue;
        ++used_;
        // Lines nested too deeply are treated like malformed ones. Parsing with exceptions off
        // yields a discarded value for bad JSON.
        Json answer = json_too_deep(line) ? Json(Json::value_t::discarded)
                                          : Json::parse(line, nullptr, false);
        if (answer.is_discarded()) return Failure{"bad scripted dialog answer: " + line};
        return answer;
    }
    // A dialog past the end also uses up a line number. A line appended later at that position
    // belongs to the dialog that already got null, and the next dialog skips it.
    ++used_;
    return Json(nullptr);
}

Expected<std::optional<std::vector<std::string>>> ScriptedDialogs::open(const std::string& owner,
                                                                        const OpenDialogOptions& o) {
    auto answer = next_answer("open", owner,
                              Json{{"title", optional_json(o.title)},
                                   {"multiple", o.multiple},
                                   {"directory", o.directory},
                                   {"defaultPath", optional_json(o.default_path)},
                                   {"filters", filters_json(o.filters)}});
    if (!answer) return Failure{answer.error()};
    std::vector<std::string> paths;
    // A single string, or the strings of a list, become the paths. Other values and non-string
    // list entries are ignored, and no paths at all means cancelled.
    if (answer->is_string()) paths.push_back(answer->get<std::string>());
    if (answer->is_array()) {
        for (const auto& p : *answer) {
            if (p.is_string()) paths.push_back(p.get<std::string>());
        }
    }
    if (paths.empty()) return std::optional<std::vector<std::string>>();
    return std::optional<std::vector<std::string>>(std::move(paths));
}

Expected<std::optional<std::string>> ScriptedDialogs::save(const std::string& owner, const SaveDialogOptions& o) {
    auto answer = next_answer("save", owner,
                              Json{{"title", optional_json(o.title)},
                                   {"defaultPath", optional_json(o.default_path)},
                                   {"filters", filters_json(o.filters)}});
    if (!answer) return Failure{answer.error()};
    // Anything but a string, null included, counts as cancelled.
    if (!answer->is_string()) return std::optional<std::string>();
    return std::optional<std::string>(answer->get<std::string>());
}

Status ScriptedDialogs::message(const std::string& owner, const MessageOptions& o) {
    auto answer = next_answer("message", owner, message_json(o));
    // The answer's value is not looked at; only a failure to log or to parse is reported.
    if (!answer) return Failure{answer.error()};
    return ok();
}

Expected<bool> ScriptedDialogs::confirm(const std::string& owner, const MessageOptions& o) {
    auto answer = next_answer("confirm", owner, message_json(o));
    if (!answer) return Failure{answer.error()};
    // Only a literal true confirms. Null, running past the end, or any other value gives false.
    return answer->is_boolean() && answer->get<bool>();
}

std::shared_ptr<ScriptedDialogs> scripted_dialogs_from_env() {
    const char* script = std::getenv(kDialogScriptEnv);
    // An unset variable, an empty value and a relative path all give null.
    if (script == nullptr || script[0] != '/') return nullptr;
    return std::make_shared<ScriptedDialogs>(script);
}

}  // namespace parvel
