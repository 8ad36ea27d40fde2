/*
 * Pulls the MD5 at the start of stored file names out of a folder listing, and cleans the page's
 * keep list. Both sets hold lower-case text, so they compare directly.
 */
#include "sweep/md5_names.hpp"

#include "kit/digest.hpp"
#include "platform/temp_file.hpp"
#include "kit/text.hpp"
#include "platform/folder_listing.hpp"

namespace parvel {

std::optional<std::string> md5_from_file_name(std::string_view name) {
    // When there is no dot, find gives npos and substr keeps the whole name. "a.b.c" gives the
    // stem "a".
    const std::string_view stem = name.substr(0, name.find('.'));
    if (!is_md5_hex(stem)) return std::nullopt;
    return ascii_lower(stem);
}

bool has_waveform_suffix(std::string_view name) {
    // Only the last five characters are lower-cased and compared, so ".JSON" matches too, and
    // names shorter than five never match.
    return name.size() >= 5 && ascii_lower(name.substr(name.size() - 5)) == ".json";
}

Md5Set collect_media_md5s(const std::filesystem::path& folder, bool skip_waveforms) {
    Md5Set out;
    const auto entries = platform::list_folder(folder);
    // A listing that fails gives an empty set, just as an empty folder does.
    if (!entries) return out;
    for (const auto& entry : *entries) {
        if (entry.name.starts_with('.') || platform::is_temp_file_name(entry.name)) continue;
        if (skip_waveforms && has_waveform_suffix(entry.name)) continue;
        if (auto md5 = md5_from_file_name(entry.name)) out.insert(std::move(*md5));
    }
    return out;
}

Md5Set build_keep_set(const std::vector<std::string>& keep_md5s) {
    Md5Set out;
    for (const auto& text : keep_md5s) {
        // Trimming comes before lower-casing and the check, so a digest padded with spaces still
        // counts. Anything else is dropped without a report.
        const std::string lowered = ascii_lower(trim_unicode_ws(text));
        if (is_md5_hex(lowered)) out.insert(lowered);
    }
    return out;
}

}  // namespace parvel
