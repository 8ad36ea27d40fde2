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

// Where the line holding `at` starts, when only quote markers and up to three spaces stand before
// `at` in it; `body` gets where the line's text after its quote markers starts (the line's start
// when it has none).
std::size_t line_start(std::string_view text, std::size_t at, std::size_t& body) {
    std::size_t start = at;
    while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '>' || text[start - 1] == '\t')) --start;
    if (start > 0 && text[start - 1] != '\n') return kNone;
    body = start;
    for (std::size_t pos = start;;) {
        std::size_t spaces = 0;
        while (pos < at && text[pos] == ' ' && spaces < 4) ++pos, ++spaces;
        if (pos == at) return spaces <= 3 ? start : kNone;
        if (spaces > 3 || text[pos] != '>') return kNone;
        if (++pos < at && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        body = pos;
    }
}

// The line without the quote markers before its text, as many as `quoted` says it had.
std::string_view unquoted(std::string_view line, bool quoted) {
    if (!quoted) return line;
    std::size_t pos = 0;
    for (;;) {
        std::size_t spaces = 0;
        while (pos < line.size() && line[pos] == ' ' && spaces < 3) ++pos, ++spaces;
        if (pos == line.size() || line[pos] != '>') return line.substr(pos - spaces);
        if (++pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    }
}

bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t") == kNone;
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
    if (pending_ != Pending::None) {
        // The definition that ended the run before goes on with this run's first lines.
        if (!finish_definition(lines, 0)) return;
        resume = after_kept_;
    }
    std::size_t next[3] = {find(lines, '[', resume), find(lines, '`', resume), find(lines, '~', resume)};
    for (;;) {
        const std::size_t at = std::min({next[0], next[1], next[2]});
        if (at == kNone) break;
        std::size_t body = 0;
        const std::size_t start = line_start(lines, at, body);
        resume = at + 1;
        if (start != kNone) {
            const std::size_t end = line_end(lines, at);
            if (!take_line(lines, start, body, end, lines[at])) return;
            resume = std::max(end + 1, after_kept_ == kNone ? 0 : after_kept_);
        }
        for (std::size_t& n : next) {
            if (n < resume) n = find(lines, lines[n], resume);
        }
    }
    opens_next_ = may_open(lines, lines.size());
}

void LinkDefinitionScan::skip_long_line() {
    opens_next_ = false;
    pending_ = Pending::None;
}

// A block may open on a line after an empty one (in a quotation or not), a definition or its
// title, fenced code, or none: never inside a paragraph.
bool LinkDefinitionScan::may_open(std::string_view lines, std::size_t start) const {
    if (start == after_kept_ || start == after_fence_) return true;
    if (start == 0) return opens_next_;
    for (std::size_t at = start - 1; at > 0; --at) {
        const char c = lines[at - 1];
        if (c == '\n') return true;
        if (c != ' ' && c != '\t' && c != '\r' && c != '>') return false;
    }
    return true;
}

// False once the definitions are full.
bool LinkDefinitionScan::take_line(std::string_view lines, std::size_t start, std::size_t body,
                                   std::size_t end, char first) {
    const std::string_view line = content(lines, start, end);
    if (line.size() > kLinkDefinitionLineBytes) return true;
    quoted_ = body > start;
    if (first != '[') {
        // A fence in a quotation ends with it at the latest; only those outside are followed.
        if (quoted_) return true;
        if (!fence_) {
            fence_ = fence_run(line);
        } else if (closes_fence(line, fence_)) {
            fence_ = FenceRun{};
            after_fence_ = end + 1;
        }
        return true;
    }
    const std::string_view text = line.substr(body - start);
    if (fence_ || !may_open(lines, start) || !opens_definition(text)) return true;
    label_kept_at_ = out_.size();
    if (!keep(out_.empty() ? "" : "\n\n", text)) return false;
    // "[label]:" alone has its destination on the next line.
    pending_ = is_blank(text.substr(text.find("]:") + 2)) ? Pending::Destination : Pending::Title;
    return finish_definition(lines, end + 1);
}

// Keeps the lines from `from` on that finish the definition kept last: its destination when its
// label's line has none, then a title; `after_kept_` is where the lines after them start. False
// once the definitions are full.
bool LinkDefinitionScan::finish_definition(std::string_view lines, std::size_t from) {
    after_kept_ = from;
    while (pending_ != Pending::None) {
        if (from >= lines.size()) return true;  // the next run goes on with it
        const std::size_t end = line_end(lines, from);
        const std::string_view line = unquoted(content(lines, from, end), quoted_);
        const bool destination = pending_ == Pending::Destination;
        pending_ = destination ? Pending::Title : Pending::None;
        if (line.size() > kLinkDefinitionLineBytes || (destination ? is_blank(line) : !is_title_line(line))) {
            if (destination) out_.resize(label_kept_at_);  // a label without a destination defines nothing
            pending_ = Pending::None;
            break;
        }
        if (!keep("\n", line)) return false;
        from = after_kept_ = end + 1;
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
