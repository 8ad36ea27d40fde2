#include "plugins/updater/folder_swap.hpp"

#include <system_error>

#include "kit/error.hpp"
#include "kit/os_error.hpp"
#include "platform/temp_file.hpp"
#include "platform/durable_file.hpp"
#include "plugins/updater/messages.hpp"

namespace parvel {
namespace fs = std::filesystem;
namespace msg = updater_text;

void rename_folder(const fs::path& from, const fs::path& to) {
    fs::rename(from, to);
}

fs::path sibling_folder(const fs::path& installed, std::string_view role) {
    return installed.parent_path() /
           (installed.filename().string() + "." + std::string(role) + platform::temp_suffix());
}

void swap_in_folder(const fs::path& replacement, const fs::path& installed,
                    const FolderRename& rename) {
    const fs::path aside = sibling_folder(installed, "old");
    try {
        rename(installed, aside);
    } catch (const fs::filesystem_error& e) {
        fail(with_cause(msg::kSwapFailed, os_error_text(e.code())));
    }
    try {
        rename(replacement, installed);
    } catch (const fs::filesystem_error& e) {
        try {
            rename(aside, installed);
        } catch (const fs::filesystem_error&) {
            // Nothing else can be tried; the error below names the first cause.
        }
        fail(with_cause(msg::kSwapFailed, os_error_text(e.code())));
    }
    platform::sync_directory(installed.parent_path());
    // The running program may still use files of the old folder; on this platform they stay
    // readable after removal, so it can go now.
    std::error_code ec;
    fs::remove_all(aside, ec);
}

}  // namespace parvel
