#include "text_index/link_definitions.hpp"

#include <algorithm>
#include <cstring>

namespace parvel {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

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

std::string_view content(std::string_view text, std::size_t start, std::size_t end) {
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// Reading a definition a line at a time, as the page's lexer reads it: a label of anything but
// unescaped brackets, then ':', a destination ("<...>" on one line, or a run of anything but white
// space), and an optional title in '"', '\'' or '(' after white space; each of them may start on the
// next line, and a label or a title may go on over lines, but never over a blank one.
using Reading = LinkDefinitionReading;
using Need = Reading::Need;
using Verdict = Reading::Verdict;

bool is_space_or_tab(char c) {
    return c == ' ' || c == '\t';
}

std::size_t skip_spaces(std::string_view line, std::size_t at) {
    while (at < line.size() && is_space_or_tab(line[at])) ++at;
    return at;
}

// A line that cannot be the definition's (blank, or too long to look at).
Verdict outside(const Reading& r) {
    switch (r.need) {
        case Need::Title:
            return Verdict::Ended;
        case Need::TitleRest:
            return r.title_own_line ? Verdict::NoTitle : Verdict::None;
        default:
            return Verdict::None;
    }
}

// Whether a part (label or title) went on over `line` and is still within its bound.
bool part_goes_on(Reading& r, std::string_view line, Need need) {
    r.part_bytes += line.size() + 1;
    r.need = need;
    return r.part_bytes <= kLinkDefinitionLineBytes;
}

// The title's text from `at` up to its closing character, after which only white space may follow.
Verdict title_from(Reading& r, std::string_view line, std::size_t at) {
    const Verdict fails = r.title_own_line ? Verdict::NoTitle : Verdict::None;
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '\\') {
            ++at;
        } else if (c == r.title_end) {
            return skip_spaces(line, at + 1) == line.size() ? Verdict::Complete : fails;
        } else if (c == '(' && r.title_end == ')') {
            return fails;
        }
    }
    return part_goes_on(r, line, Need::TitleRest) ? Verdict::Goes : fails;
}

// A title opening at `at`; `own_line`: on the line after the destination's.
Verdict title_opening(Reading& r, std::string_view line, std::size_t at, bool own_line) {
    const char open = line[at];
    if (open != '"' && open != '\'' && open != '(') return own_line ? Verdict::Ended : Verdict::None;
    r.title_end = open == '(' ? ')' : open;
    r.title_own_line = own_line;
    r.part_bytes = 0;
    return title_from(r, line, at + 1);
}

// After the destination: the end of its line (a title may follow on the next), or white space and
// a title.
Verdict after_destination(Reading& r, std::string_view line, std::size_t at) {
    const std::size_t title = skip_spaces(line, at);
    if (title == line.size()) {
        r.need = Need::Title;
        return Verdict::Goes;
    }
    return title == at ? Verdict::None : title_opening(r, line, title, false);
}

// The destination at `at`, not blank.
Verdict destination_from(Reading& r, std::string_view line, std::size_t at) {
    if (line[at] != '<') {
        while (at < line.size() && !is_space_or_tab(line[at])) ++at;
        return after_destination(r, line, at);
    }
    for (++at; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '\\') {
            ++at;
        } else if (c == '<') {
            return Verdict::None;
        } else if (c == '>') {
            return after_destination(r, line, at + 1);
        }
    }
    return Verdict::None;
}

Verdict after_label(Reading& r, std::string_view line, std::size_t at) {
    const std::size_t destination = skip_spaces(line, at);
    if (destination < line.size()) return destination_from(r, line, destination);
    r.need = Need::Destination;
    return Verdict::Goes;
}

// The label's text from `at` up to its "]:" and what follows on the line.
Verdict label_from(Reading& r, std::string_view line, std::size_t at) {
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '[') return Verdict::None;
        if (c == ']') {
            const bool colon = at + 1 < line.size() && line[at + 1] == ':';
            return colon && r.label_has_text ? after_label(r, line, at + 2) : Verdict::None;
        }
        if (!is_space_or_tab(c)) r.label_has_text = true;
        if (c == '\\') ++at;
    }
    return part_goes_on(r, line, Need::Label) ? Verdict::Goes : Verdict::None;
}

// A line after those read of the definition, without its quote markers.
Verdict next_line(Reading& r, std::string_view line) {
    const std::size_t first = skip_spaces(line, 0);
    if (first == line.size() || line.size() > kLinkDefinitionLineBytes) return outside(r);
    switch (r.need) {
        case Need::Label:
            return label_from(r, line, 0);
        case Need::Destination:
            return destination_from(r, line, first);
        case Need::Title:
            return title_opening(r, line, first, true);
        case Need::TitleRest:
            return title_from(r, line, 0);
    }
    return Verdict::None;
}

}  // namespace

// Definitions and fences start a line after at most three spaces with '[', '`' or '~', which prose
// holds few of: the lines are searched for those bytes, not walked one by one.
std::size_t LinkDefinitionScan::feed(std::string_view lines, bool more) {
    if (full_ || lines.empty()) return lines.size();
    more_ = more;
    held_from_ = kNone;
    after_kept_ = kNone;
    after_fence_ = kNone;
    std::size_t resume = 0;
    std::size_t next[3] = {find(lines, '[', 0), find(lines, '`', 0), find(lines, '~', 0)};
    for (;;) {
        const std::size_t at = std::min({next[0], next[1], next[2]});
        if (at == kNone) break;
        std::size_t body = 0;
        const std::size_t start = line_start(lines, at, body);
        resume = at + 1;
        if (start != kNone) {
            const std::size_t end = line_end(lines, at);
            resume_ = end + 1;
            if (!take_line(lines, start, body, end, lines[at])) return lines.size();
            if (held_from_ != kNone) {
                // A block may open on its label's line, where the next run starts.
                opens_next_ = true;
                return held_from_;
            }
            // Past `at` in any case: a definition found to be none is looked through again from
            // its label's second line.
            resume = resume_;
        }
        for (std::size_t& n : next) {
            if (n < resume) n = find(lines, lines[n], resume);
        }
    }
    opens_next_ = may_open(lines, lines.size());
    return lines.size();
}

void LinkDefinitionScan::skip_long_line() {
    opens_next_ = false;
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
    if (fence_ || !may_open(lines, start)) return true;
    label_kept_at_ = out_.size();
    if (!keep(out_.empty() ? "" : "\n\n", text)) return false;
    reading_ = true;
    definition_ = LinkDefinitionReading{};
    label_line_ = start;
    after_label_line_ = end + 1;
    settle(label_from(definition_, text, text.find('[') + 1), start, end + 1);
    return finish_definition(lines, end + 1);
}

// Reads the lines from `from` on that the definition being read runs on to, all within the run:
// one that may go on past it is held back for the next. False once the definitions are full.
bool LinkDefinitionScan::finish_definition(std::string_view lines, std::size_t from) {
    while (reading_) {
        if (from >= lines.size()) {
            if (more_) {
                // The next run reads it again, from its label's line, with the lines after.
                out_.resize(label_kept_at_);
                reading_ = false;
                held_from_ = label_line_;
            } else {
                settle(outside(definition_), from, from);  // the text ends as a blank line would
            }
            return true;
        }
        const std::size_t end = line_end(lines, from);
        const std::string_view line = unquoted(content(lines, from, end), quoted_);
        if (definition_.need == LinkDefinitionReading::Need::Title) {
            title_kept_at_ = out_.size();
            title_line_ = from;
        }
        const Verdict verdict = next_line(definition_, line);
        if ((verdict == Verdict::Goes || verdict == Verdict::Complete) && !keep("\n", line)) {
            return false;
        }
        settle(verdict, from, end + 1);
        from = end + 1;
    }
    return true;
}

// What a line (from `at`, the next from `after`) made of the definition being read:
// where the scan looks on, and what is kept of it.
void LinkDefinitionScan::settle(Verdict verdict, std::size_t at, std::size_t after) {
    switch (verdict) {
        case Verdict::Goes:
            resume_ = after;
            return;
        case Verdict::Complete:
            after_kept_ = resume_ = after;
            break;
        case Verdict::Ended:
            after_kept_ = resume_ = at;
            break;
        case Verdict::NoTitle:
            // The definition stands without it; the title's lines are a paragraph.
            out_.resize(title_kept_at_);
            after_kept_ = resume_ = title_line_;
            break;
        case Verdict::None:
            // Its lines are a paragraph, in which no block opens but fenced code.
            out_.resize(label_kept_at_);
            after_kept_ = kNone;
            resume_ = after_label_line_;
            break;
    }
    reading_ = false;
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
