#include "clipboard/clipboard_commands.hpp"

#include <mutex>

#include "clipboard/diagnostics.hpp"
#include "clipboard/messages.hpp"
#include "clipboard/payload_format.hpp"
#include "clipboard/read_back.hpp"
#include "clipboard/write_payload.hpp"
#include "platform/clipboard.hpp"

namespace parvel {
namespace text = clipboard_text;

namespace {

// Writes share the payload file and the staging folder, and each write empties the staging
// folder first: one write at a time keeps a write from removing files another is handing over.
std::mutex& write_mutex() {
    static std::mutex mutex;
    return mutex;
}

Reply write_clipboard_payload(CommandCall& call) {
    PayloadWrite request;
    request.json = call.args.text("json");
    request.image_file = optional_clipboard_file(call.args, "imageFile");
    request.video_file = optional_clipboard_file(call.args, "videoFile");
    request.audio_file = optional_clipboard_file(call.args, "audioFile");
    request.text_file = optional_clipboard_file(call.args, "textFile");
    request.text_value = call.args.optional_text("textValue");
    request.payload_only = call.args.optional_boolean("payloadOnly").value_or(false);
    request.files = optional_clipboard_file_list(call.args, "files");

    run_job(text::kWriteTask, [&] {
        std::lock_guard lock(write_mutex());
        write_clipboard_payload_job(call.shell, *platform::clipboard_backend(), request);
    });
    return Json(nullptr);
}

Reply write_clipboard_file_paths(CommandCall& call) {
    const auto files = clipboard_file_list(call.args, "files");
    const std::size_t count = run_job(text::kWriteTask, [&] {
        std::lock_guard lock(write_mutex());
        return write_clipboard_file_paths_job(call.shell, *platform::clipboard_backend(), files);
    });
    print_clipboard_line(text::file_paths_written_line(count));
    return Json(nullptr);
}

Reply read_clipboard_payload(CommandCall& call) {
    auto payload = run_job(text::kReadTask, [&] {
        return read_payload_text(*platform::clipboard_backend(),
                                 clipboard_payload_path(call.shell));
    });
    return payload ? Json(*payload) : Json(nullptr);
}

Reply read_clipboard_file_paths(CommandCall&) {
    return Json(
        run_job(text::kReadTask, [] { return read_hdrop_paths(*platform::clipboard_backend()); }));
}

// The page's own clipboard reading takes only MIME text types, which many X programs do not
// offer (xclip and terminals offer UTF8_STRING and the like), and reads "text/plain" as Latin-1.
Reply read_clipboard_text(CommandCall&) {
    auto text =
        run_job(text::kReadTask, [] { return read_plain_text(*platform::clipboard_backend()); });
    return text ? Json(*text) : Json(nullptr);
}

}  // namespace

std::vector<CommandEntry> clipboard_paths_commands() {
    return {
        {"read_clipboard_payload", RunMode::Task, read_clipboard_payload},
        {"write_clipboard_payload", RunMode::Task, write_clipboard_payload},
        {"write_clipboard_file_paths", RunMode::Task, write_clipboard_file_paths},
        {"read_clipboard_file_paths", RunMode::Task, read_clipboard_file_paths},
        {"read_clipboard_text", RunMode::Task, read_clipboard_text},
    };
}

}  // namespace parvel
