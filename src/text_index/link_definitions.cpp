#include "text_index/link_definitions.hpp"

#include <cstring>

#include "text_index/line_rules.hpp"

namespace parvel {
namespace {

std::size_t leading_spaces(std::string_view line) {
    std::size_t n = 0;
    while (n < line.size() && line[n] == ' ') ++n;
    return n;
}

// "[label]:" with a label of something but brackets, after at most three spaces.
bool opens_definition(std::string_view line) {
    const std::size_t indent = leading_spaces(line);
    if (indent > 3 || indent >= line.size() || line[indent] != '[') return false;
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
    return indent != std::string_view::npos &&
           (line[indent] == '"' || line[indent] == '\'' || line[indent] == '(');
}

}  // namespace

std::string link_definitions(std::string_view text) {
    std::string out;
    FenceRun fence;
    bool may_open = true;         // the line before was empty, a definition, or there was none
    bool after_definition = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const char* feed = static_cast<const char*>(std::memchr(text.data() + pos, '\n', text.size() - pos));
        const std::size_t end = feed ? static_cast<std::size_t>(feed - text.data()) : text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.size() > kLinkDefinitionLineBytes) {
            may_open = after_definition = false;
            continue;
        }
        if (fence) {
            // The code ends with its closing fence, after which a block may open.
            if (closes_fence(line, fence)) {
                fence = FenceRun{};
                may_open = true;
            }
            continue;
        }
        const bool title = after_definition && is_title_line(line);
        const bool definition = !title && may_open && opens_definition(line);
        if (title || definition) {
            const std::size_t room = out.size() + line.size() + 2;
            if (room > kLinkDefinitionsBytes) break;
            out += definition && !out.empty() ? "\n\n" : (title ? "\n" : "");
            out += line;
        }
        if ((fence = fence_run(line))) {
            may_open = after_definition = false;
            continue;
        }
        may_open = definition || title || is_blank_line(line);
        after_definition = definition;
    }
    return out;
}

}  // namespace parvel
