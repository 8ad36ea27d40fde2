/*
 * Checks a page's store path by its spelling, then resolves it under the data folder.
 * check_store_path refuses absolute, backslashed and NUL-bearing paths, and any empty or dotted
 * segment. confined_store_file resolves symlinks and refuses anything not strictly below the
 * canonical folder.
 */
#include "plugins/store/store_path.hpp"

#include <algorithm>
#include <system_error>

#include "kit/error.hpp"
#include "kit/os_error.hpp"
#include "plugins/store/messages.hpp"

namespace parvel {
namespace fs = std::filesystem;

Expected<std::string> check_store_path(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos) {
        return Failure{store_text::invalid_path(path)};
    }
    size_t start = 0;
    // The loop runs once past the last '/' so that the final segment is checked too. For example,
    // "a/" ends on an empty segment and is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return Failure{store_text::invalid_path(path)};
        }
        start = end + 1;
    }
    return std::string(path);
}

namespace {

bool is_within(const fs::path& inner, const fs::path& outer) {
    auto [outer_end, inner_at] =
        std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return outer_end == outer.end();
}

}  // namespace

fs::path confined_store_file(const fs::path& data_dir, const std::string& path,
                             std::string_view action) {
    std::error_code ec;
    const fs::path root = fs::canonical(data_dir, ec);
    if (ec) fail(with_cause(action, os_error_text(ec)));
    const fs::path resolved = fs::weakly_canonical(root / path, ec);
    if (ec) fail(with_cause(action, os_error_text(ec)));
    // The folder itself is refused too, so a store must name a file below it.
    if (!is_within(resolved, root) || resolved == root) {
        fail(with_cause(action, store_text::kOutsideDataDir));
    }
    return resolved;
}

}  // namespace parvel
