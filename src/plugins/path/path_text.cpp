/*
 * Pure string operations on "/"-separated paths, with no file-system access. segments splits a
 * path into its non-empty parts, and normalize rebuilds a path from them. join and resolve
 * concatenate parts and hand the result to normalize. dirname, basename and extname work on the
 * text directly, after trailing separators are dropped.
 */
#include "plugins/path/path_text.hpp"

namespace parvel::path_text {
namespace {

// Empty pieces are dropped (from repeated, leading or trailing slashes), so "/a//b/" gives "a",
// "b". The loop runs while at <= size so the piece after the last slash is taken; at then becomes
// size + 1 and the loop ends. The views point into `path`.
std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at <= path.size()) {
        const size_t slash = path.find('/', at);
        const size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > at) out.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Keeps a lone "/" so the root stays the root: "///" becomes "/".
std::string_view without_trailing_separators(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

}  // namespace

bool is_absolute(std::string_view path) { return path.starts_with('/'); }

std::string normalize(std::string_view path) {
    const bool absolute = is_absolute(path);
    std::vector<std::string_view> kept;
    for (std::string_view segment : segments(path)) {
        if (segment == ".") continue;
        if (segment == "..") {
            // A ".." cancels the previous real segment. In a relative path it is kept after other
            // ".." segments or at the start ("../.." stays). At the root of an absolute path it is
            // dropped ("/.." gives "/").
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back(segment);
            }
            continue;
        }
        kept.push_back(segment);
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += '/';
        out += kept[i];
    }
    // Only a relative path can end up empty here, since an absolute one starts with "/": "a/.."
    // gives ".".
    return out.empty() ? "." : out;
}

std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& part : parts) {
        // Empty parts add no separator. An absolute part in the middle just becomes a segment:
        // ["a", "/b"] gives "a//b", normalised to "a/b".
        if (part.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    return normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view base) {
    std::vector<std::string> used;
    // Walks from the last part back, prepending each one, and stops at the first absolute part it
    // meets: ["/x", "y", "/z", "w"] gives "/z/w" whatever the base.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (it->empty()) continue;
        used.insert(used.begin(), *it);
        if (is_absolute(*it)) return join(used);
    }
    // No absolute part was found, so the base goes in front: ["a", "..", "b"] with base "/cwd"
    // gives "/cwd/a/../b", normalised to "/cwd/b".
    used.insert(used.begin(), std::string(base));
    return join(used);
}

std::string dirname(std::string_view path) {
    if (path.empty()) return ".";
    std::string_view trimmed = without_trailing_separators(path);
    const size_t slash = trimmed.rfind('/');
    // "a" and "a/" have no slash once trimmed, so both give ".".
    if (slash == std::string_view::npos) return ".";
    std::string_view parent = trimmed.substr(0, slash);
    while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
    return parent.empty() ? "/" : std::string(parent);
}

std::string basename(std::string_view path, std::optional<std::string_view> suffix) {
    std::string_view trimmed = without_trailing_separators(path);
    // Only the root (or only slashes) reaches this; an empty path falls through and also gives "".
    if (trimmed == "/") return "";
    const size_t slash = trimmed.rfind('/');
    std::string_view name = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
    // The suffix is removed only from a strictly longer name: "a.js" with ".js" gives "a", but
    // ".js" stays ".js".
    if (suffix && !suffix->empty() && name.size() > suffix->size() && name.ends_with(*suffix)) {
        name.remove_suffix(suffix->size());
    }
    return std::string(name);
}

std::string extname(std::string_view path) {
    const std::string name = basename(path);
    const size_t dot = name.rfind('.');
    // dot == 0 rejects a leading dot. "a.tar.gz" gives "gz", and "a." gives "".
    if (dot == std::string::npos || dot == 0) return "";
    return name.substr(dot + 1);
}

}  // namespace parvel::path_text
