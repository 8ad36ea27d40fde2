#pragma once
// ClipboardFile: one file handed over by the page, {path, name?} or [path, name?].
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/args.hpp"

namespace parvel {

struct ClipboardFile {
    std::string path;                 // used unchanged
    std::optional<std::string> name;  // display name; absent and null both mean none
};

std::optional<ClipboardFile> optional_clipboard_file(const Args& args, std::string_view key);
std::vector<ClipboardFile> clipboard_file_list(const Args& args, std::string_view key);
std::optional<std::vector<ClipboardFile>> optional_clipboard_file_list(const Args& args,
                                                                       std::string_view key);

}  // namespace parvel
