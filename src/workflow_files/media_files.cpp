// delete_media_file, delete_script_file and copy_media_file.
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "kit/clock.hpp"
#include "kit/digest.hpp"
#include "kit/os_error.hpp"
#include "platform/temp_file.hpp"
#include "kit/text.hpp"
#include "workflow/workflow.hpp"
#include "platform/file_access.hpp"
#include "platform/file_copy.hpp"
#include "workflow_files/command_fns.hpp"
#include "workflow_files/messages.hpp"

namespace parvel::workflow_files {
namespace {

namespace fs = std::filesystem;
using namespace workflow_files_text;

std::optional<std::string_view> media_folder(std::string_view kind) {
    if (kind == "image") return "images";
    if (kind == "video") return "videos";
    if (kind == "audio") return "audio";
    return std::nullopt;
}

bool is_valid_media_ext(std::string_view ext) {
    return !ext.empty() && ext.size() <= 5 && is_ascii_alnum(ext);
}

// The digest in lower case, as stored names carry it, and the extension lower-cased; refuses
// either where it could name anything but one stored file of the folder.
std::pair<std::string, std::string> stored_name_parts(const std::string& md5, const std::string& ext) {
    if (!is_md5_hex(md5)) fail(std::string(kInvalidMd5));
    std::string ext_lower = to_lower_unicode(ext);
    if (!is_valid_media_ext(ext_lower)) fail(std::string(kInvalidExt));
    return {ascii_lower(md5), std::move(ext_lower)};
}

void delete_medium(const fs::path& workflow, const fs::path& folder, const std::string& md5,
                   const std::string& ext) {
    const int err = platform::remove_file(folder / (md5 + "." + ext));
    if (err != 0 && err != ENOENT && err != ENOTDIR) {
        fail(with_cause(kDeleteMediaFailed, os_error_text(err)));
    }
    // What the library derived from the medium; any of them may never have been made.
    const fs::path thumbs = workflow / "thumbs";
    platform::remove_file(thumbs / (md5 + ".jpg"));
    platform::remove_file(thumbs / (md5 + ".png"));
    platform::remove_file(thumbs / (md5 + ".poster.jpg"));
    platform::remove_file(folder / (md5 + ".json"));
}

// The copy is made beside the destination and renamed over it, so a failed copy leaves the
// file that stood there intact. It carries the time of the copy, not the source's. Its temporary
// name is short whatever the destination's, so any name the folder allows can be copied to.
void copy_replacing(const fs::path& source, const fs::path& dest) {
    const fs::path folder = dest.has_parent_path() ? dest.parent_path() : fs::path(".");
    platform::TempFile temp = platform::TempFile::create(folder, "", "", kDownloadFailed, 0666);
    const auto copied = platform::copy_file_contents(source, temp.fd());
    if (!copied) fail(with_cause(kDownloadFailed, copied.error()));
    platform::set_file_times(temp.fd(), process_clock().now());
    temp.close(kDownloadFailed);
    std::error_code ec;
    fs::rename(temp.path(), dest, ec);
    if (ec) fail(with_cause(kDownloadFailed, os_error_text(ec)));
    temp.keep();
}

}  // namespace

Reply delete_media_file(CommandCall& call) {
    const std::string workflow_id = call.args.text("workflowId");
    const std::string kind = call.args.text("kind");
    const std::string md5 = call.args.text("md5");
    const std::string ext = call.args.text("ext");
    require_workflow_id(workflow_id);
    const auto [stored_md5, ext_lower] = stored_name_parts(md5, ext);
    const auto folder = media_folder(kind);
    if (!folder) fail(std::string(kInvalidKind));
    const fs::path workflow = workflow_dir(call.shell, workflow_id);
    return run_job(kDeleteTask, [&]() -> Reply {
        delete_medium(workflow, workflow / *folder, stored_md5, ext_lower);
        return Json(nullptr);
    });
}

// One stored text file, nothing else: a script has nothing derived from it, and a waveform's
// name (the digest and ".json") would be a script of that extension here.
Reply delete_script_file(CommandCall& call) {
    const std::string workflow_id = call.args.text("workflowId");
    const std::string md5 = call.args.text("md5");
    const std::string ext = call.args.text("ext");
    require_workflow_id(workflow_id);
    const auto [stored_md5, ext_lower] = stored_name_parts(md5, ext);
    const fs::path file = workflow_dir(call.shell, workflow_id) / "scripts" / (stored_md5 + "." + ext_lower);
    return run_job(kDeleteTask, [&]() -> Reply {
        const int err = platform::remove_file(file);
        if (err != 0 && err != ENOENT && err != ENOTDIR) fail(with_cause(kDeleteScriptFailed, os_error_text(err)));
        return Json(nullptr);
    });
}

Reply copy_media_file(CommandCall& call) {
    const std::string source = call.args.text("source");
    const std::string dest = call.args.text("dest");
    if (source.empty() || dest.empty()) fail(std::string(kEmptyPath));
    return run_job(kDownloadTask, [&]() -> Reply {
        copy_replacing(source, dest);
        return Json(nullptr);
    });
}

}  // namespace parvel::workflow_files
