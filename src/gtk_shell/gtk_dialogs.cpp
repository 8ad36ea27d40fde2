/*
 * Implements the dialog backend with GTK file choosers and message dialogs built on the main
 * thread, while the calling worker blocks on a future. Each public method gives run_dialog three
 * things: a builder, a reader that turns the dialog and its response into the result, and the
 * value to answer when the dialog is destroyed without a response. run_dialog posts the builder to
 * the main thread and connects "response" and "destroy" handlers that share a heap-held Pending.
 * The response handler answers first and destroys the dialog, and the destroy handler frees
 * Pending. Calls made on the main thread are refused, because waiting there would stall the loop
 * that has to show the dialog.
 */
#include "gtk_shell/gtk_dialogs.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <future>

#include "plugins/dialogs/file_patterns.hpp"
#include "gtk_shell/gtk_window.hpp"
#include "gtk_platform/g_owned.hpp"
#include "gtk_platform/main_thread.hpp"

namespace parvel::gtk {
namespace fs = std::filesystem;
namespace {

constexpr const char* kMainThreadRefusal = "a dialog cannot wait on the main thread";
// These are the default labels for the cancel and OK buttons, used wherever the options give none.
constexpr const char* kCancel = "取消";
constexpr const char* kOk = "确定";

using Paths = std::optional<std::vector<std::string>>;

// The calling window's toplevel, for modality; none when it is gone. Main thread only.
GtkWindow* parent_of(ShellApi& shell, const std::string& owner) {
    auto record = std::dynamic_pointer_cast<GtkWindowRecord>(shell.get_window(owner));
    if (!record || !record->is_alive() || record->view() == nullptr) return nullptr;
    // gtk_widget_get_toplevel returns the widget itself when it is in no window, hence the
    // GTK_IS_WINDOW check before the cast.
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(record->view()));
    return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// Shows the dialog that `build` makes on the main thread and waits for the value `read` takes
// from its response. A dialog destroyed without a response (its parent went away) answers
// `cancelled`.
template <class T>
Expected<T> run_dialog(std::function<GtkWidget*()> build, std::function<T(GtkWidget*, gint)> read, T cancelled) {
    // Waiting on the future here would block the loop the dialog needs, so the call fails at once.
    if (on_main_thread()) return Failure{kMainThreadRefusal};
    // Pending lives on the heap and is deleted by the destroy handler. The worker may return as
    // soon as the promise holds a value, while the dialog is still being torn down.
    struct Pending {
        std::promise<T> promise;
        std::function<T(GtkWidget*, gint)> read;
        T cancelled;
        // Setting the promise twice would throw std::future_error. The flag lets the destroy
        // handler, which always follows a response, leave the value alone.
        bool answered = false;
    };
    auto* pending = new Pending{{}, std::move(read), std::move(cancelled)};
    std::future<T> answer = pending->promise.get_future();
    const bool posted = post_to_main([pending, build = std::move(build)] {
        GtkWidget* dialog = build();
        // The unary plus turns the captureless lambda into a plain function pointer that
        // G_CALLBACK accepts.
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer p) {
                             auto* state = static_cast<Pending*>(p);
                             if (!state->answered) {
                                 state->answered = true;
                                 // The reader runs before the destroy call, so it can still read
                                 // the chooser's selected files.
                                 state->promise.set_value(state->read(GTK_WIDGET(d), response));
                             }
                             gtk_widget_destroy(GTK_WIDGET(d));
                         }),
                         pending);
        g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                             auto* state = static_cast<Pending*>(p);
                             // For example, the parent window closed and took the dialog with it
                             // through destroy-with-parent.
                             if (!state->answered) state->promise.set_value(state->cancelled);
                             delete state;
                         }),
                         pending);
        gtk_widget_show(dialog);
    });
    if (!posted) {
        // Nothing was posted, so no handler will ever free Pending.
        delete pending;
        return Failure{kLoopEndedMessage};
    }
    // Blocks the worker until one of the two handlers sets the value.
    return answer.get();
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const auto& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        // Each extension becomes one glob pattern on that filter; the chooser lists the filters in
        // the order given.
        for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, extension_pattern(ext).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

GtkWidget* file_chooser(ShellApi& shell, const std::string& owner, const std::string& title,
                        GtkFileChooserAction action, const char* accept) {
    // Only the accept button's response is read as a choice by chosen_paths; cancel and every
    // other response give no paths.
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), parent_of(shell, owner), action, kCancel,
                                                    GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    // Limits the choice to local files, so gtk_file_chooser_get_filenames yields plain file system
    // paths.
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    return dialog;
}

Paths chosen_paths(GtkWidget* dialog, gint response) {
    // Cancel, Escape and closing the window all give std::nullopt, as does an accept with nothing
    // selected.
    if (response != GTK_RESPONSE_ACCEPT) return std::nullopt;
    std::vector<std::string> paths;
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* n = names; n != nullptr; n = n->next) {
        // GFreed takes over each string so it is freed after copying; the list cells are freed
        // separately below.
        const GFreed<char> name(static_cast<char*>(n->data));
        paths.emplace_back(name.get());
    }
    g_slist_free(names);
    if (paths.empty()) return std::nullopt;
    return paths;
}

GtkMessageType message_type(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning: return GTK_MESSAGE_WARNING;
        case MessageKind::Error: return GTK_MESSAGE_ERROR;
        case MessageKind::Info: break;
    }
    // Info, and any kind the switch does not list, shows as an information message.
    return GTK_MESSAGE_INFO;
}

GtkWidget* message_box(ShellApi& shell, const std::string& owner, const MessageOptions& o, bool ask) {
    // The "%s" format keeps a message containing % from being read as a format string.
    // GTK_BUTTONS_NONE leaves room for the custom labels added below.
    GtkWidget* dialog = gtk_message_dialog_new(parent_of(shell, owner), GTK_DIALOG_MODAL, message_type(o.kind),
                                               GTK_BUTTONS_NONE, "%s", o.message.c_str());
    if (o.title) gtk_window_set_title(GTK_WINDOW(dialog), o.title->c_str());
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    // Only a question gets a cancel button. OK is the default response, so Enter confirms.
    if (ask) gtk_dialog_add_button(GTK_DIALOG(dialog), o.cancel_label.value_or(kCancel).c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), o.ok_label.value_or(kOk).c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return dialog;
}

}  // namespace

Expected<Paths> GtkDialogs::open(const std::string& owner, const OpenDialogOptions& o) {
    return run_dialog<Paths>(
        [this, owner, o] {
            const auto action = o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
            GtkWidget* dialog = file_chooser(shell_, owner, o.title.value_or(o.directory ? "选择文件夹" : "打开文件"),
                                             action, "打开");
            auto* chooser = GTK_FILE_CHOOSER(dialog);
            gtk_file_chooser_set_select_multiple(chooser, o.multiple);
            // Filters apply only to files, so a folder pick shows none.
            if (!o.directory) add_filters(chooser, o.filters);
            if (o.default_path) {
                std::error_code ec;
                // An existing folder is opened. Any other path, such as "/tmp/a.png" or one that
                // does not exist, is preselected as a file. The error_code keeps a failing check
                // from throwing.
                if (fs::is_directory(*o.default_path, ec)) {
                    gtk_file_chooser_set_current_folder(chooser, o.default_path->c_str());
                } else {
                    gtk_file_chooser_set_filename(chooser, o.default_path->c_str());
                }
            }
            return dialog;
        },
        chosen_paths, std::nullopt);
}

Expected<std::optional<std::string>> GtkDialogs::save(const std::string& owner, const SaveDialogOptions& o) {
    return run_dialog<std::optional<std::string>>(
        [this, owner, o] {
            GtkWidget* dialog =
                file_chooser(shell_, owner, o.title.value_or("保存文件"), GTK_FILE_CHOOSER_ACTION_SAVE, "保存");
            auto* chooser = GTK_FILE_CHOOSER(dialog);
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
            add_filters(chooser, o.filters);
            if (o.default_path) {
                // A bare name is suggested as the name; an absolute path also picks the folder.
                const fs::path suggested(*o.default_path);
                if (suggested.is_absolute() && suggested.has_parent_path()) {
                    gtk_file_chooser_set_current_folder(chooser, suggested.parent_path().c_str());
                }
                // A path ending in a separator, such as "/home/u/", has no filename, so the
                // chooser's name field stays empty.
                if (suggested.has_filename()) gtk_file_chooser_set_current_name(chooser, suggested.filename().c_str());
            }
            return dialog;
        },
        [](GtkWidget* dialog, gint response) -> std::optional<std::string> {
            auto paths = chosen_paths(dialog, response);
            if (!paths) return std::nullopt;
            // The save chooser allows no multiple selection, so the first path is the chosen one.
            return paths->front();
        },
        std::nullopt);
}

Status GtkDialogs::message(const std::string& owner, const MessageOptions& o) {
    auto shown = run_dialog<bool>([this, owner, o] { return message_box(shell_, owner, o, false); },
                                  [](GtkWidget*, gint) { return true; }, true);
    if (!shown) return Failure{shown.error()};
    return ok();
}

Expected<bool> GtkDialogs::confirm(const std::string& owner, const MessageOptions& o) {
    return run_dialog<bool>([this, owner, o] { return message_box(shell_, owner, o, true); },
                            [](GtkWidget*, gint response) { return response == GTK_RESPONSE_OK; }, false);
}

}  // namespace parvel::gtk
