/*
 * Reads ClipboardFile values from command arguments, either one record under a key or a list of
 * them. Each record goes through RecordReader with the fields path and name, accepting an object
 * or an array. Every error goes through fail with the shell's "invalid args" prefix naming the key
 * and command.
 */
#include "clipboard/clipboard_file.hpp"

#include "kit/error.hpp"

namespace parvel {
namespace {

const std::vector<std::string_view> kFields = {"path", "name"};
constexpr std::string_view kRecordName = "struct ClipboardFile";

// The shell's prefix for an argument error of this key.
std::string error_prefix(const Args& args, std::string_view key) {
    return "invalid args `" + std::string(key) + "` for command `" + args.command() + "`: ";
}

ClipboardFile clipboard_file_of(const Json& value, const std::string& prefix) {
    // Only objects and arrays are records; anything else fails, naming its JSON type.
    if (!value.is_object() && !value.is_array()) {
        fail(prefix + "invalid type: " + describe_json_value(value) + ", expected " +
             std::string(kRecordName));
    }
    // An empty array gets its own length message; other lengths are left to RecordReader.
    if (value.is_array() && value.empty()) {
        fail(prefix + "invalid length 0, expected " + std::string(kRecordName) +
             " with 2 elements");
    }
    const RecordReader record(value, kFields, prefix);
    return ClipboardFile{record.text("path"), record.optional_text("name")};
}

std::vector<ClipboardFile> clipboard_files_of(const Json& list, const std::string& prefix) {
    if (!list.is_array()) {
        fail(prefix + "invalid type: " + describe_json_value(list) + ", expected a sequence");
    }
    std::vector<ClipboardFile> files;
    files.reserve(list.size());
    // Every item shares the list's prefix, so an error names the key, not the item's index.
    for (const auto& item : list) files.push_back(clipboard_file_of(item, prefix));
    return files;
}

}  // namespace

std::optional<ClipboardFile> optional_clipboard_file(const Args& args, std::string_view key) {
    auto value = args.optional_json(key);
    // Only an absent key gives nullopt; a present but malformed value still fails.
    if (!value) return std::nullopt;
    return clipboard_file_of(*value, error_prefix(args, key));
}

std::vector<ClipboardFile> clipboard_file_list(const Args& args, std::string_view key) {
    return clipboard_files_of(args.json(key), error_prefix(args, key));
}

std::optional<std::vector<ClipboardFile>> optional_clipboard_file_list(const Args& args,
                                                                       std::string_view key) {
    auto value = args.optional_json(key);
    if (!value) return std::nullopt;
    return clipboard_files_of(*value, error_prefix(args, key));
}

}  // namespace parvel
