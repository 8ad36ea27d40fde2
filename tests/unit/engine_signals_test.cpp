// The web engine runs in this process too (the pages' script messages reach it as values of its
// own heap), and it keeps two signals for itself: its collector suspends the threads it scans
// with SIGUSR1, and it interrupts running script with SIGUSR2. A handler of ours on either
// swallows the engine's signal and leaves its collector waiting for good; sending either would
// stop a thread in the middle of anything. So no source of the application names them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// The code of a source file with its comments, strings and character literals blanked, lines kept.
std::string code_of(const std::string& text) {
    std::string code = text;
    enum { kCode, kLine, kBlock, kString, kChar } state = kCode;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const char next = i + 1 < code.size() ? code[i + 1] : '\0';
        auto blank = [&] {
            if (code[i] != '\n') code[i] = ' ';
        };
        switch (state) {
            case kCode:
                if (c == '/' && next == '/') state = kLine, blank();
                else if (c == '/' && next == '*') state = kBlock, blank();
                else if (c == '"') state = kString;
                else if (c == '\'') state = kChar;
                break;
            case kLine:
                if (c == '\n') state = kCode;
                blank();
                break;
            case kBlock:
                if (c == '*' && next == '/') state = kCode, code[i + 1] = ' ';
                blank();
                break;
            case kString:
            case kChar:
                if (c == '\\') {
                    blank();
                    if (i + 1 < code.size()) ++i, blank();
                } else if (c == (state == kString ? '"' : '\'')) {
                    state = kCode;
                } else {
                    blank();
                }
                break;
        }
    }
    return code;
}

TEST(EngineSignals, CodeBlanksCommentsAndStringsOnly) {
    const std::string blanks(11, ' ');
    EXPECT_EQ(code_of("a // SIGUSR1\nb /* SIGUSR2\n */ c \"SIGUSR1 \\\" x\" '\\'' SIGUSR2"),
              "a" + blanks + "\nb" + blanks + "\n    c \"" + std::string(12, ' ') + "\" '  ' SIGUSR2");
}

TEST(EngineSignals, NoSourceOfTheApplicationNamesTheEnginesSignals) {
    static const std::regex kEngineSignal(R"(\bSIGUSR[12]\b)");
    std::vector<std::string> found;
    std::size_t scanned = 0;
    for (const char* folder : {"src", "config"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(PARVEL_SOURCE_DIR) / folder)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp" && ext != ".h" && ext != ".c")) continue;
            ++scanned;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            std::istringstream lines(code_of(text.str()));
            int number = 0;
            for (std::string line; std::getline(lines, line);) {
                ++number;
                if (std::regex_search(line, kEngineSignal)) {
                    found.push_back(fs::relative(entry.path(), PARVEL_SOURCE_DIR).string() + ":" + std::to_string(number));
                }
            }
        }
    }
    ASSERT_GT(scanned, 100u) << "the scan found almost no sources under " << PARVEL_SOURCE_DIR;
    std::string list;
    for (const auto& place : found) list += "\n  " + place;
    EXPECT_TRUE(found.empty()) << "the web engine's signals are named at" << list;
}

}  // namespace
