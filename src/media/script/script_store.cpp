/*
 * Imports a script file by path into its kind's media folder of the workflow. It creates that
 * folder, clears temporary files left stale there, and refuses a source that is not a regular
 * file. It then hands the copy to the shared media import.
 */
#include "media/script/script_store.hpp"

#include <filesystem>
#include <system_error>

#include "kit/error.hpp"
#include "kit/os_error.hpp"
#include "media/media_jobs.hpp"
#include "media/script/stale_temp_files.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNotRegularFile = "not a regular file";

}  // namespace

SavedMedia import_script(const MediaKind& kind, const ShellApi& shell, std::string_view workflow_id,
                         std::string_view source_path, std::string_view expected_md5) {
    const fs::path folder = media_folder(kind, shell, workflow_id);
    std::error_code ec;
    fs::create_directory(folder, ec);  // in the workflow's folder, which must exist
    if (ec) fail(with_cause(kind.create_folder_failed, os_error_text(ec)));
    remove_stale_temp_files(folder);
    // A FIFO or a device would hold the copy forever.
    const auto status = fs::status(source_path, ec);
    // A status error, such as a missing source, is not refused here and is left to the import to
    // report.
    if (!ec && !fs::is_regular_file(status)) fail(with_cause(kind.save_failed, kNotRegularFile));
    return import_media_file(kind, shell, workflow_id, source_path, expected_md5);
}

}  // namespace parvel
