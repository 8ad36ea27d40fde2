#pragma once
// How a stored file's extension and display name are chosen.
#include <string>
#include <string_view>

#include "media/media_kind.hpp"

namespace parvel {

// The last name component of a path (a slash and a backslash both separate); empty when the
// path has none (it is empty, or ends in "..").
std::string last_name_component(std::string_view path);

// The extension of an import by path: the lower-cased text after the last dot of the file name,
// or `default_ext` when the name has no dot, starts with its only dot, or ends in a dot.
std::string extension_of_path(std::string_view path, std::string_view default_ext);

// The extension a byte saver stores under, by the kind's rule; fails with "非法的扩展名" when
// the result holds anything but ASCII letters and digits, since it becomes part of a file name.
std::string bytes_extension(const MediaKind& kind, std::string_view wished);

// The display name of stored bytes: "<stem>.<ext>" when no name is given; the name itself when
// it already ends in ".<ext>" (compared lower-cased); otherwise the name, "." and the extension.
std::string bytes_display_name(std::string_view name, std::string_view ext, std::string_view stem);

}  // namespace parvel
