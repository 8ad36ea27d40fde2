/*
 * Finds the bridge executable under the resource folder, trying the nested bridge folder before
 * the top, and builds the two-line message for when neither place has it.
 */
#include "editor_bridge/bridge_locate.hpp"

#include <string>
#include <system_error>

#include "editor_bridge/messages.hpp"
#include "kit/error.hpp"
#include "platform/paths.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

std::string program_name() {
    return std::string("bridge") + platform::kExeSuffix;
}

std::string missing_program_message() {
    std::string text(editor_bridge_text::kMissingProgram);
    text += '\n';
    text += editor_bridge_text::kMissingProgramHint;
    text += platform::kExeSuffix;
    text += "。";
    return text;
}

}  // namespace

fs::path find_bridge_exe(const fs::path& resource_dir) {
    const fs::path candidates[] = {resource_dir / "bridge" / program_name(),
                                   resource_dir / program_name()};
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        const fs::file_status status = fs::status(candidate, ec);  // follows links
        // A candidate that cannot be stat-ed, is missing or is a folder is skipped. If making it
        // absolute fails, the found relative path is returned rather than failing.
        if (ec || !fs::exists(status) || fs::is_directory(status)) continue;
        const fs::path absolute = fs::absolute(candidate, ec);
        return ec ? candidate : absolute;
    }
    fail(missing_program_message());
}

}  // namespace parvel
