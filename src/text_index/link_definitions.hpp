#pragma once
// The reference-link definitions of a text, found in one pass over its lines, so that each of its
// blocks, rendered alone, can resolve references defined anywhere in it.
#include <cstddef>
#include <string>
#include <string_view>

#include "text_index/line_rules.hpp"

namespace parvel {

// The definitions kept of a text at most, in bytes: a text's own are a few lines.
inline constexpr std::size_t kLinkDefinitionsBytes = 64 * 1024;
// A longer line is taken for no definition.
inline constexpr std::size_t kLinkDefinitionLineBytes = 2048;

// Collects the lines that may define a link: "[label]:" after at most three spaces (and quote
// markers), opening a block (after an empty line, another definition or fenced code, never inside
// a paragraph or fenced code), each with its destination on the next line when its own has none
// and a title on the line after it; a quoted one without its markers; separated by empty lines, in the text's
// order, whole, up to kLinkDefinitionsBytes. The text (UTF-8, without a byte-order mark) is fed
// a run of whole lines at a time, so a large file is read a buffer at a time.
class LinkDefinitionScan {
  public:
    // The next lines: each ends with a line feed, but for the text's last.
    void feed(std::string_view lines);
    // A line too long to be looked at comes next (its bytes are not fed).
    void skip_long_line();
    // Nothing more is kept: further lines need not be fed.
    bool full() const { return full_; }
    std::string take() && { return std::move(out_); }

  private:
    enum class Pending { None, Destination, Title };

    bool take_line(std::string_view lines, std::size_t start, std::size_t body, std::size_t end,
                   char first);
    bool finish_definition(std::string_view lines, std::size_t from);
    bool may_open(std::string_view lines, std::size_t start) const;
    bool keep(std::string_view separator, std::string_view line);

    std::string out_;
    bool full_ = false;
    FenceRun fence_;
    // Of the line before the run being fed.
    bool opens_next_ = true;   // a block may open after it
    // The definition kept last: what may follow it, and whether it stood in a quotation.
    Pending pending_ = Pending::None;
    bool quoted_ = false;
    std::size_t label_kept_at_ = 0;  // the size of the kept text before it
    // In the run being fed: where the line after the last kept one starts, and the line after the
    // last closing fence.
    std::size_t after_kept_ = 0;
    std::size_t after_fence_ = 0;
};

// The definitions of a whole text.
std::string link_definitions(std::string_view text);

}  // namespace parvel
