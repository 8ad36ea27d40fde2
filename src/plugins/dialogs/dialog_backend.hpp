#pragma once
// What the dialog plug-in asks of the desktop: file dialogs and message boxes, each modal to the
// window that asked. The program installs the GTK dialogs; tests and the headless runner
// install their own or none.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/expected.hpp"
#include "shell/window.hpp"

namespace parvel {

struct FileFilter {
    std::string name;
    // Without the dot, compared case-insensitively; "*" allows every file.
    std::vector<std::string> extensions;
};

struct OpenDialogOptions {
    std::optional<std::string> title;
    bool multiple = false;
    bool directory = false;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
};

struct SaveDialogOptions {
    std::optional<std::string> title;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
};

enum class MessageKind { Info, Warning, Error };

struct MessageOptions {
    std::string message;
    std::optional<std::string> title;
    MessageKind kind = MessageKind::Info;
    std::optional<std::string> ok_label;
    std::optional<std::string> cancel_label;
};

// Each call blocks until the user has answered. `owner` is the label of the calling window.
class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    // The chosen paths (one unless `multiple`), or none when cancelled.
    virtual Expected<std::optional<std::vector<std::string>>> open(const std::string& owner,
                                                                   const OpenDialogOptions& options) = 0;
    virtual Expected<std::optional<std::string>> save(const std::string& owner, const SaveDialogOptions& options) = 0;
    virtual Status message(const std::string& owner, const MessageOptions& options) = 0;
    // Whether the user confirmed.
    virtual Expected<bool> confirm(const std::string& owner, const MessageOptions& options) = 0;
};

// The installed dialogs; null until the program installs them.
std::shared_ptr<DialogBackend> dialog_backend();
void set_dialog_backend(std::shared_ptr<DialogBackend> backend);

}  // namespace parvel
