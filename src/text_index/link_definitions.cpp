#include "text_index/link_definitions.hpp"

#include <algorithm>
#include <cstring>

namespace parvel {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// "[label]:" with a label of something but brackets, after at most three spaces.
bool opens_definition(std::string_view line) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent > 3 || line[indent] != '[') return false;
    for (std::size_t at = indent + 1; at < line.size(); ++at) {
        if (line[at] == '\\') {
            ++at;
        } else if (line[at] == '[') {
            return false;
        } else if (line[at] == ']') {
            return at > indent + 1 && at + 1 < line.size() && line[at + 1] == ':';
        }
    }
    return false;
}

// A title of the definition before it, on a line of its own.
bool is_title_line(std::string_view line) {
    const std::size_t indent = line.find_first_not_of(" \t");
    return indent != kNone && (line[indent] == '"' || line[indent] == '\'' || line[indent] == '(');
}

std::size_t find(std::string_view text, char c, std::size_t from) {
    if (from >= text.size()) return kNone;
    const void* hit = std::memchr(text.data() + from, c, text.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : kNone;
}

std::size_t line_end(std::string_view text, std::size_t at) {
    const std::size_t feed = find(text, '\n', at);
    return feed == kNone ? text.size() : feed;
}

// Where the line starts when only up to three spaces stand before `at` in it.
std::size_t line_start(std::string_view text, std::size_t at) {
    std::size_t start = at;
    while (start > 0 && text[start - 1] == ' ' && at - start < 3) --start;
    return start == 0 || text[start - 1] == '\n' ? start : kNone;
}

std::string_view content(std::string_view text, std::size_t start, std::size_t end) {
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

// Definitions and fences start a line after at most three spaces with '[', '`' or '~', which prose
// holds few of: the lines are searched for those bytes, not walked one by one.
void LinkDefinitionScan::feed(std::string_view lines) {
    if (full_ || lines.empty()) return;
    after_kept_ = kNone;
    after_fence_ = kNone;
    std::size_t resume = 0;
    if (title_next_) {
        // The definition that ended the run before may have its title on this run's first line.
        title_next_ = false;
        const std::size_t end = line_end(lines, 0);
        const std::string_view title = content(lines, 0, end);
        if (title.size() <= kLinkDefinitionLineBytes && is_title_line(title)) {
            if (!keep("\n", title)) return;
            after_kept_ = resume = end + 1;
        }
    }
    std::size_t next[3] = {find(lines, '[', resume), find(lines, '`', resume), find(lines, '~', resume)};
    for (;;) {
        const std::size_t at = std::min({next[0], next[1], next[2]});
        if (at == kNone) break;
        const std::size_t start = line_start(lines, at);
        resume = at + 1;
        if (start != kNone) {
            const std::size_t end = line_end(lines, at);
            if (!take_line(lines, start, end, lines[at])) return;
            resume = end + 1;
        }
        for (std::size_t& n : next) {
            if (n < resume) n = find(lines, lines[n], resume);
        }
    }
    opens_next_ = may_open(lines, lines.size());
}

void LinkDefinitionScan::skip_long_line() {
    opens_next_ = false;
    title_next_ = false;
}

// A block may open on a line after an empty one, a definition or its title, fenced code, or
// none: never inside a paragraph.
bool LinkDefinitionScan::may_open(std::string_view lines, std::size_t start) const {
    if (start == after_kept_ || start == after_fence_) return true;
    if (start == 0) return opens_next_;
    for (std::size_t at = start - 1; at > 0; --at) {
        const char c = lines[at - 1];
        if (c == '\n') return true;
        if (c != ' ' && c != '\t' && c != '\r') return false;
    }
    return true;
}

// False once the definitions are full.
bool LinkDefinitionScan::take_line(std::string_view lines, std::size_t start, std::size_t end,
                                   char first) {
    const std::string_view line = content(lines, start, end);
    if (line.size() > kLinkDefinitionLineBytes) return true;
    if (first != '[') {
        if (!fence_) {
            fence_ = fence_run(line);
        } else if (closes_fence(line, fence_)) {
            fence_ = FenceRun{};
            after_fence_ = end + 1;
        }
        return true;
    }
    if (fence_ || !may_open(lines, start) || !opens_definition(line)) return true;
    if (!keep(out_.empty() ? "" : "\n\n", line)) return false;
    after_kept_ = end + 1;
    title_next_ = after_kept_ >= lines.size();
    if (!title_next_) {
        const std::size_t title_end = line_end(lines, after_kept_);
        const std::string_view title = content(lines, after_kept_, title_end);
        if (title.size() <= kLinkDefinitionLineBytes && is_title_line(title)) {
            if (!keep("\n", title)) return false;
            after_kept_ = title_end + 1;
        }
    }
    return true;
}

bool LinkDefinitionScan::keep(std::string_view separator, std::string_view line) {
    if (out_.size() + separator.size() + line.size() > kLinkDefinitionsBytes) {
        full_ = true;
        return false;
    }
    out_ += separator;
    out_ += line;
    return true;
}

std::string link_definitions(std::string_view text) {
    LinkDefinitionScan scan;
    scan.feed(text);
    return std::move(scan).take();
}

}  // namespace parvel
