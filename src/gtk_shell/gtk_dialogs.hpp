#pragma once
// The dialog plug-in's dialogs on GTK: file choosers and message boxes, modal to the calling
// window, shown on the main thread while the calling worker waits for the answer.
#include "plugins/dialogs/dialog_backend.hpp"
#include "shell/shell_api.hpp"

namespace parvel::gtk {

class GtkDialogs final : public DialogBackend {
public:
    explicit GtkDialogs(ShellApi& shell) : shell_(shell) {}

    Expected<std::optional<std::vector<std::string>>> open(const std::string& owner,
                                                           const OpenDialogOptions& options) override;
    Expected<std::optional<std::string>> save(const std::string& owner, const SaveDialogOptions& options) override;
    Status message(const std::string& owner, const MessageOptions& options) override;
    Expected<bool> confirm(const std::string& owner, const MessageOptions& options) override;

private:
    ShellApi& shell_;
};

}  // namespace parvel::gtk
