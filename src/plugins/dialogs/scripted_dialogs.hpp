#pragma once
// Dialogs answered from a script instead of by a person, for end-to-end tests. The script is a
// file of JSON lines, one answer per dialog in the order the dialogs come:
//   open: a path, a list of paths, or null (cancelled)
//   save: a path or null
//   confirm: true or false
//   message: any value (the line is used up)
// A dialog beyond the last line counts as cancelled. Every dialog is also recorded as one JSON
// line {"kind", "owner", "options"} in the file "<script>.requests".
//
// The program honours the script only in builds made with test seams, and says so on standard
// error when it does.
#include <filesystem>
#include <memory>
#include <mutex>

#include "plugins/dialogs/dialog_backend.hpp"
#include "kit/json_write.hpp"

namespace parvel {

inline constexpr const char* kDialogScriptEnv = "PARVEL_TEST_DIALOG_SCRIPT";

class ScriptedDialogs final : public DialogBackend {
public:
    explicit ScriptedDialogs(std::filesystem::path script);

    Expected<std::optional<std::vector<std::string>>> open(const std::string& owner,
                                                           const OpenDialogOptions& options) override;
    Expected<std::optional<std::string>> save(const std::string& owner, const SaveDialogOptions& options) override;
    Status message(const std::string& owner, const MessageOptions& options) override;
    Expected<bool> confirm(const std::string& owner, const MessageOptions& options) override;

private:
    // Records the request and takes the next answer (null when none is left).
    Expected<Json> next_answer(std::string_view kind, const std::string& owner, Json options);

    std::filesystem::path script_;
    std::mutex mutex_;
    std::size_t used_ = 0;
};

// The scripted dialogs named by the environment, or null when the variable is not set.
std::shared_ptr<ScriptedDialogs> scripted_dialogs_from_env();

}  // namespace parvel
