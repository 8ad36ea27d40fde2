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
// A longer line, label or title is taken for no definition.
inline constexpr std::size_t kLinkDefinitionLineBytes = 2048;

// A definition being read a line at a time: what it still needs, and how far its label or title
// has come.
struct LinkDefinitionReading {
    enum class Need { Label, Destination, Title, TitleRest };
    // What a line makes of the definition.
    enum class Verdict {
        Goes,      // the line is the definition's, which may go on
        Complete,  // the line is the definition's last
        Ended,     // the line is none of it: the definition ended before it
        NoTitle,   // the title begun on a line of its own is none: the definition ended before it
        None,      // the lines read are no definition
    };

    Need need = Need::Label;
    char title_end = 0;           // the character that closes the open title
    bool title_own_line = false;  // the title began on a line of its own
    bool label_has_text = false;
    std::size_t part_bytes = 0;  // of the label, or of the title, so far
};

// Collects the lines that define a link: "[label]:" after at most three spaces (and quote
// markers), opening a block (after an empty line, another definition or fenced code, never inside
// a paragraph or fenced code), with the lines its label, destination and title run on to (a
// label or a title may span lines, but no blank one); a quoted one without its markers;
// separated by empty lines, in the text's order, whole, up to kLinkDefinitionsBytes. The text
// (UTF-8, without a byte-order mark) is fed a run of whole lines at a time, so a large file is
// read a buffer at a time.
class LinkDefinitionScan {
  public:
    // The next lines: each ends with a line feed, but for the text's last. `more`: lines that a
    // definition may run on to may follow (not at the text's end, nor before a line too long to
    // look at). Answers how many bytes were taken: the lines after them (a definition that may run
    // on past the run, at most a few KiB) are to be fed again, with those that follow.
    std::size_t feed(std::string_view lines, bool more = false);
    // A line too long to be looked at comes next (its bytes are not fed).
    void skip_long_line();
    // Nothing more is kept: further lines need not be fed.
    bool full() const { return full_; }
    std::string take() && { return std::move(out_); }

  private:
    using Verdict = LinkDefinitionReading::Verdict;

    bool take_line(std::string_view lines, std::size_t start, std::size_t body, std::size_t end,
                   char first);
    bool finish_definition(std::string_view lines, std::size_t from);
    void settle(Verdict verdict, std::size_t at, std::size_t after);
    bool may_open(std::string_view lines, std::size_t start) const;
    bool keep(std::string_view separator, std::string_view line);

    std::string out_;
    bool full_ = false;
    bool more_ = false;  // of the run being fed
    FenceRun fence_;
    // Of the line before the run being fed.
    bool opens_next_ = true;   // a block may open after it
    // The definition being read, whose lines are kept so far: what it needs, whether it stood in
    // a quotation, and the size of the kept text before it and before a title on a line of its own.
    bool reading_ = false;
    LinkDefinitionReading definition_;
    bool quoted_ = false;
    std::size_t label_kept_at_ = 0;
    std::size_t title_kept_at_ = 0;
    // In the run being fed: where its label's first line starts and the line after it, and where
    // its title's own line starts.
    std::size_t label_line_ = 0;
    std::size_t after_label_line_ = 0;
    std::size_t title_line_ = 0;
    // In the run being fed: where the line after the last kept definition starts, the line after
    // the last closing fence, and where to look on from after a line taken.
    std::size_t after_kept_ = 0;
    std::size_t after_fence_ = 0;
    std::size_t resume_ = 0;
    // Where the lines held back for the next run start (npos: none).
    std::size_t held_from_ = 0;
};

// The definitions of a whole text.
std::string link_definitions(std::string_view text);

}  // namespace parvel
