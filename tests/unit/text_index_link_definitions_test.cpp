/*
 * Checks that link_definitions keeps the lines of each reference link definition that opens a
 * block, and drops those inside paragraphs, indented code, fences or quotation paragraphs. The
 * output joins each definition's lines with "\n" (CRLF ends become "\n" and quotation markers are
 * removed) and separates definitions with a blank line. Each case is also streamed through
 * LinkDefinitionScan, one line at a time, to show the result does not depend on where input runs
 * end. A bounds test checks the total and per-line byte limits.
 */
#include "text_index/link_definitions.hpp"

#include <gtest/gtest.h>

#include <string>

namespace parvel {
namespace {

// name labels failures; definitions is the expected output in link_definitions' joined form.
struct Case {
    const char* name;
    std::string text;
    std::string definitions;
};

class LinkDefinitions : public testing::TestWithParam<Case> {};

TEST_P(LinkDefinitions, AreTheLinesThatOpenABlockWithALabel) {
    EXPECT_EQ(link_definitions(GetParam().text), GetParam().definitions) << GetParam().name;
}

// A large file is fed a buffer's whole lines at a time, the lines a definition may run on past
// them fed again with the next: the same, whichever lines a run ends at.
TEST_P(LinkDefinitions, AreTheSameFedALineAtATime) {
    LinkDefinitionScan scan;
    const std::string& text = GetParam().text;
    std::string run;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t feed = text.find('\n', start);
        // A final line with no newline runs to the end of the text.
        const std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
        run += text.substr(start, end - start);
        // feed returns how many leading bytes it is done with; only those are dropped, and the
        // rest is fed again with the next line. The flag tells whether more text follows, and it
        // is false on the last feed.
        run.erase(0, scan.feed(run, end < text.size()));
        start = end;
    }
    // After the last feed nothing may be left unconsumed.
    EXPECT_EQ(run, "");
    EXPECT_EQ(std::move(scan).take(), GetParam().definitions) << GetParam().name;
}

// Indexed names are generated because gtest accepts only letters, digits and underscores in
// parameter names.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkDefinitions,
    testing::Values(
        Case{"after paragraphs, one after another",
             "See [a] and [b].\n\n[a]: https://a.example\n[b]: <https://b.example> \"B\"\n",
             "[a]: https://a.example\n\n[b]: <https://b.example> \"B\""},
        Case{"with a title on the next line, CRLF ends",
             "[a]: /a\r\n  'Title'\r\nText\r\n\r\n   [c]: /c\r\n",
             "[a]: /a\n  'Title'\n\n   [c]: /c"},
        Case{"none inside a paragraph, indented as code or in a fence",
             "text\n[a]: /a\n\n    [b]: /b\n\n```\n[c]: /c\n```\n[d]: /d\n",
             "[d]: /d"},
        Case{"none for brackets that are no label",
             "[]: /x\n\n[a [b]]: /x\n\n[a] /x\n\n[a\\]]: /y\n", "[a\\]]: /y"},
        Case{"none past a fence that never closes", "~~~~\n[a]: /a\n~~~\n", ""},
        Case{"with the destination on the next line, a title after it; none without one",
             "[a]:\n  /a\n  \"A\"\n[b]:\n\n[c]:\r\n<c d>\r\ntext\n",
             "[a]:\n  /a\n  \"A\"\n\n[c]:\n<c d>"},
        Case{"in a quotation, without its markers; none inside its paragraph",
             "> See [a].\n>\n> [a]: /a\n> 'A'\n>> [b]:\n>> /b\n\n> text\n> [c]: /c\n",
             "[a]: /a\n'A'\n\n[b]:\n/b"},
        Case{"with a label or a title over lines",
             "[Foo\n  bar]: /url\n\n[foo]: /url '\ntitle\nline1\n'\n\n> [q\n> r]: /q \"t\n> u\"\n",
             "[Foo\n  bar]: /url\n\n[foo]: /url '\ntitle\nline1\n'\n\n[q\nr]: /q \"t\nu\""},
        Case{"none whose title on its line runs over a blank line; one whose title on a line "
             "of its own does stands without it",
             "[a]: /a 'x\n\ny'\n\n[b]: /b\n'x\n\ny'\n\n[c]: /c\n\"t\" more\n",
             "[b]: /b\n\n[c]: /c"},
        Case{"none for a label never closed, nor past a fence that opens in its lines",
             "[a\nb\n```\n[c]: /c\n```\n[d]: /d\n\n[e\n\n[f]: /f\n",
             "[d]: /d\n\n[f]: /f"},
        Case{"none for a title that never closes, whose lines are looked through again",
             "[a]: /a 'x\n```\n[b]: /b\n```\n[c]: /c\n\n[d]: /d \"y\"\n",
             "[c]: /c\n\n[d]: /d \"y\""},
        Case{"none for a destination or a title that is none",
             "[a]: <b\n\n[c]: <d>(e)\n\n[f]: /f 'g' h\n\n[i]: /i (j(k))\n",
             ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(LinkDefinitionsBounds, KeepWholeLinesUpToTheLimit) {
    // Each line is 106 bytes: a bracket, 100 x's and "]: /u".
    const std::string line = "[" + std::string(100, 'x') + "]: /u";
    std::string text;
    for (int i = 0; i < 1000; ++i) text += line + "\n";
    const std::string kept = link_definitions(text);
    EXPECT_LE(kept.size(), kLinkDefinitionsBytes);
    // At most one line short of the limit, counting its two-byte blank-line separator, so the kept
    // text is filled as far as whole lines allow.
    EXPECT_GT(kept.size(), kLinkDefinitionsBytes - line.size() - 2);
    // The last kept definition is whole, never cut mid-line.
    EXPECT_TRUE(kept.ends_with(line));
    // "[a]: /" plus kLinkDefinitionLineBytes x's is longer than the per-line limit, so that
    // definition is dropped and nothing is kept.
    EXPECT_EQ(link_definitions("[a]: /" + std::string(kLinkDefinitionLineBytes, 'x') + "\n"), "");
}

}  // namespace
}  // namespace parvel
