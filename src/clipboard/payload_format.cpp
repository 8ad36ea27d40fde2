/*
 * Derives the payload file and staging folder paths from the shell's data folder, and registers
 * the payload clipboard formats by name. Writing registers only the current name. Reading
 * registers the current name, then the legacy one, and keeps each id that is_registered_format
 * accepts, so a clipboard written under either name can still be read.
 */
#include "clipboard/payload_format.hpp"

#include "clipboard/messages.hpp"
#include "shell/shell_api.hpp"

namespace parvel {
namespace fs = std::filesystem;
namespace text = clipboard_text;

namespace {

std::optional<fs::path> clipboard_dir(const ShellApi& shell) {
    auto data = shell.app_data_dir();
    if (!data) return std::nullopt;
    return *data / text::kClipboardFolder;
}

}  // namespace

fs::path clipboard_payload_path(const ShellApi& shell) {
    auto dir = clipboard_dir(shell);
    return dir ? *dir / text::kPayloadFileName : fs::path();
}

std::optional<fs::path> clipboard_stage_dir(const ShellApi& shell) {
    auto dir = clipboard_dir(shell);
    if (!dir) return std::nullopt;
    return *dir / text::kStageFolder;
}

Expected<platform::ClipboardFormat> register_payload_format(platform::Clipboard& clipboard) {
    const auto id = clipboard.register_format(text::kPayloadFormatName);
    if (!platform::is_registered_format(id)) return Failure{std::string(text::kRegistrationFailed)};
    return id;
}

std::vector<platform::ClipboardFormat> payload_formats_to_read(platform::Clipboard& clipboard) {
    std::vector<platform::ClipboardFormat> ids;
    for (auto name : {text::kPayloadFormatName, text::kLegacyPayloadFormatName}) {
        const auto id = clipboard.register_format(name);
        // If both registrations fail, the list is empty.
        if (platform::is_registered_format(id)) ids.push_back(id);
    }
    return ids;
}

}  // namespace parvel
