// back_up_canvas_file: the workflow's canvas file as it is, copied beside it under a name of its
// own, before the page writes a repaired document over it; answers the copy's path.
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "kit/clock.hpp"
#include "kit/text.hpp"
#include "platform/durable_file.hpp"
#include "platform/files.hpp"
#include "platform/local_time.hpp"
#include "platform/output_file.hpp"
#include "workflow/workflow.hpp"
#include "workflow_files/command_fns.hpp"
#include "workflow_files/messages.hpp"

namespace parvel::workflow_files {
namespace {

namespace fs = std::filesystem;
using namespace workflow_files_text;

// Copies made within one second take a number after the time.
constexpr int kNamesPerSecond = 100;
constexpr unsigned kCanvasFileMode = 0600;

std::string backup_name(const std::string& stamp, int n) {
    std::string name = std::string(kCanvasBackupPrefix) + stamp;
    if (n > 1) name += "-" + std::to_string(n);
    return name + ".json";
}

// Written whole and flushed, or removed: a copy cut short must not pass for the original.
void copy_durably(const fs::path& source, const fs::path& target) {
    auto out = platform::OutputFile::create(target, platform::OutputFile::Open::Exclusive,
                                            kCanvasFileMode);
    if (!out) fail(with_cause(kCanvasBackupFailed, out.error()));
    platform::IoError write_error;
    const auto read =
        platform::read_file_in_chunks(source, 1 << 16, [&](std::span<const std::uint8_t> piece) {
            if (!write_error) write_error = out->write(piece);
        });
    platform::IoError error = !read ? platform::IoError(read.error()) : write_error;
    if (!error) error = out->sync();
    if (const auto closed = out->close(); !error) error = closed;
    if (error) {
        std::error_code ec;
        fs::remove(target, ec);
        fail(with_cause(kCanvasBackupFailed, *error));
    }
    platform::sync_directory(target.parent_path());
}

}  // namespace

Reply back_up_canvas_file(CommandCall& call) {
    const std::string workflow_id = call.args.text("workflowId");
    require_workflow_id(workflow_id);
    const fs::path folder = workflow_dir(call.shell, workflow_id);
    return run_job(kCanvasBackupTask, [&]() -> Reply {
        const fs::path source = folder / "canvas.json";
        // Only the file itself: a link could hand out a file from anywhere.
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(source, ec)))
            fail(std::string(kCanvasFileMissing));
        const std::string stamp = platform::local_time_stamp(process_clock().now());
        for (int n = 1; n <= kNamesPerSecond; ++n) {
            const std::string name = backup_name(stamp, n);
            if (platform::entry_present(folder / name)) continue;
            copy_durably(source, folder / name);
            // The whole path: the user is told where to find the copy.
            return Json(utf8_lossy((folder / name).string()));
        }
        fail(with_cause(kCanvasBackupFailed, kCanvasBackupNamesTaken));
    });
}

}  // namespace parvel::workflow_files
