#pragma once
// Path texts as the pages see them: "/" separates, a path starting with "/" is absolute, and
// nothing here touches the file system. A backslash is an ordinary character of a name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvel::path_text {

bool is_absolute(std::string_view path);
// Without "." segments, repeated or trailing separators, and with each ".." taken back against
// the segment before it ("a/../b" is "b"); a ".." at the root stays there. An empty path is ".".
std::string normalize(std::string_view path);
// The non-empty parts, one separator between them, normalised; "." when all are empty.
std::string join(const std::vector<std::string>& parts);
// The parts from the last absolute one on, in front of `base` when none is absolute, joined
// and normalised.
std::string resolve(const std::vector<std::string>& parts, std::string_view base);
// The path without its last segment: "/a/b" gives "/a", "a" gives ".", "/" gives "/".
std::string dirname(std::string_view path);
// The last segment ("" for the root), without `suffix` when it ends with it and is longer.
std::string basename(std::string_view path, std::optional<std::string_view> suffix = std::nullopt);
// The last segment's text after its last dot, without the dot; "" when it has none (a leading
// dot, as in ".profile", starts a name, not an extension).
std::string extname(std::string_view path);

}  // namespace parvel::path_text
