#pragma once
// Writing copied nodes: the payload file first, then the richest tier of formats that works,
// and the payload file itself as a file drop when no tier did.
#include <optional>
#include <string>
#include <vector>

#include "clipboard/clipboard_file.hpp"
#include "clipboard/status.hpp"
#include "platform/clipboard.hpp"

namespace parvel {

class ShellApi;

struct PayloadWrite {
    std::string json;
    std::optional<ClipboardFile> image_file;
    std::optional<ClipboardFile> video_file;
    std::optional<ClipboardFile> audio_file;
    std::optional<ClipboardFile> text_file;
    std::optional<std::string> text_value;
    bool payload_only = false;
    std::optional<std::vector<ClipboardFile>> files;
};

// Tier writers: each registers the payload format, then places its formats, the first one
// mandatory.
Status write_image_tier(platform::Clipboard& clipboard, const Bytes& payload, Bytes dib,
                        const std::string& path);
Status write_file_tier(platform::Clipboard& clipboard, const Bytes& payload,
                       const std::string& path);
Status write_text_tier(platform::Clipboard& clipboard, const Bytes& payload,
                       const std::string& text);
Status write_files_tier(platform::Clipboard& clipboard, const Bytes& payload,
                        const std::vector<std::string>& paths);

// The blocking job; fails (CommandError) when the payload file cannot be written or the last
// tier fails.
void write_clipboard_payload_job(const ShellApi& shell, platform::Clipboard& clipboard,
                                 const PayloadWrite& request);

// Stages the files and puts them on the clipboard as a file drop alone; the number of paths in
// the drop. Fails (CommandError) when the drop cannot be built or placed.
std::size_t write_clipboard_file_paths_job(const ShellApi& shell, platform::Clipboard& clipboard,
                                           const std::vector<ClipboardFile>& files);

}  // namespace parvel
