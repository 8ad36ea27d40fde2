#pragma once
// Where the copied-nodes payload lives: its registered clipboard formats and the payload file.
#include <filesystem>
#include <optional>
#include <vector>

#include "clipboard/status.hpp"
#include "platform/clipboard.hpp"

namespace parvel {

class ShellApi;

// The data folder's "clipboard/clipboard-nodes.json"; the empty path when the data folder cannot
// be resolved (every read and write of it then fails).
std::filesystem::path clipboard_payload_path(const ShellApi& shell);
// The data folder's "clipboard/stage", or none.
std::optional<std::filesystem::path> clipboard_stage_dir(const ShellApi& shell);

// The id of the payload format that is written; fails with "自定义载荷格式注册失败".
Expected<platform::ClipboardFormat> register_payload_format(platform::Clipboard& clipboard);
// The payload formats to read, current before legacy; a name whose registration fails is left out.
std::vector<platform::ClipboardFormat> payload_formats_to_read(platform::Clipboard& clipboard);

}  // namespace parvel
