#pragma once
// Building a file-drop block, and putting an ordered list of formats on the clipboard of which
// only the first must succeed.
#include <string>
#include <vector>

#include "clipboard/status.hpp"
#include "ipc/args.hpp"
#include "platform/clipboard.hpp"

namespace parvel {

struct FileDrop {
    Bytes block;
    std::size_t count = 0;  // paths kept
};

// Trims each path and leaves out the blank ones; fails with "没有要复制的文件路径" for an empty
// list and "没有有效的文件路径" when every path is blank. Paths are otherwise taken as given.
Expected<FileDrop> build_dropfiles(const std::vector<std::string>& paths);

struct FormatEntry {
    platform::ClipboardFormat format = 0;
    Bytes bytes;
};

// Opens and empties the clipboard, places entries[0] (its failure is the result and leaves the
// clipboard empty), then every later entry, whose failures only print a "[clipboard]" line.
Status set_clipboard_formats(platform::Clipboard& clipboard,
                             const std::vector<FormatEntry>& entries);

}  // namespace parvel
