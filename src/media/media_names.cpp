/*
 * Chooses the names of stored files. It takes the last path component of an imported path and the
 * lower-cased extension after its last dot. For stored bytes it normalises the wished extension by
 * the kind's ExtRule and requires ASCII letters and digits. It then builds a display name that
 * ends in ".<ext>".
 */
#include "media/media_names.hpp"

#include "kit/error.hpp"
#include "kit/text.hpp"

namespace parvel {

namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

std::string_view without_leading_dots(std::string_view text) {
    while (!text.empty() && text.front() == '.') text.remove_prefix(1);
    return text;
}

}  // namespace

std::string last_name_component(std::string_view path) {
    // Trailing separators and "." components name no file of their own.
    while (true) {
        while (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
        const size_t cut = path.find_last_of("/\\");
        const std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
        // A trailing "." component is dropped and the scan repeats, so "a/b/./" gives "b".
        if (last == "." && cut != std::string_view::npos) {
            path = path.substr(0, cut);
            continue;
        }
        // A lone "." or any ".." names no file and gives empty.
        if (last == "." || last == "..") return {};
        return std::string(last);
    }
}

std::string extension_of_path(std::string_view path, std::string_view default_ext) {
    const std::string name = last_name_component(path);
    const size_t dot = name.rfind('.');
    // ".bashrc" and "file." take the default; "a.tar.GZ" gives "gz".
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return std::string(default_ext);
    return to_lower_unicode(std::string_view(name).substr(dot + 1));
}

std::string bytes_extension(const MediaKind& kind, std::string_view wished) {
    std::string ext;
    if (kind.bytes_ext_rule == ExtRule::TrimThenDefault) {
        const std::string_view trimmed = trim_unicode_ws(wished);
        // Under this rule "  .PNG " gives "png", and blank or all-space text gives the default.
        ext = trimmed.empty() ? std::string(kind.bytes_default_ext)
                              : to_lower_unicode(without_leading_dots(trimmed));
    } else {
        // Nothing is trimmed under this rule, so " mp4" keeps its space and is refused by the
        // check below. "..." becomes empty and takes the default.
        const std::string lowered = to_lower_unicode(wished);
        ext = std::string(without_leading_dots(lowered));
        if (ext.empty()) ext = kind.bytes_default_ext;
    }
    if (!is_ascii_alnum(ext)) fail(std::string(kInvalidExtension));
    return ext;
}

std::string bytes_display_name(std::string_view name, std::string_view ext, std::string_view stem) {
    std::string dotted_ext = ".";
    dotted_ext += ext;
    if (name.empty()) return std::string(stem) + dotted_ext;
    // "Photo.PNG" with "png" is kept as given; "photo" becomes "photo.png".
    if (to_lower_unicode(name).ends_with(dotted_ext)) return std::string(name);
    return std::string(name) + dotted_ext;
}

}  // namespace parvel
