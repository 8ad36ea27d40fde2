/*
 * Tests enclosed_entry_path, which turns an archive entry name into a relative path inside a
 * destination or refuses it, and the length count of is_portable_file_name. Per the table,
 * backslashes count as separators, a leading drive or root is dropped, "." and empty parts vanish,
 * and ".." cancels the part before it but is refused once it would climb above the start. Names
 * that Windows cannot hold are refused as well: reserved characters, a trailing space or dot, more
 * than 255 units, and device names.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "zip/entry_path.hpp"

namespace parvel::zip {
namespace {

// An expected nullopt means refused; an empty string means the destination itself, as for "C:",
// "./" and "a/..".
TEST(ZipEntryPath, KeepsEntriesInsideTheDestination) {
    struct Case {
        std::string name;
        std::optional<std::string> expected;  // none: refused
    } cases[] = {
        {"bin/parvel-agent", "bin/parvel-agent"},
        {"bin\\parvel-agent", "bin/parvel-agent"},
        {"a/./b//c/", "a/b/c"},
        {"a/b/../c", "a/c"},
        {"a\\..\\b", "b"},
        {"/etc/passwd", "etc/passwd"},
        {"\\\\server\\share\\x", "server/share/x"},
        {"C:\\Windows\\x", "Windows/x"},
        {"c:/x", "x"},
        {"C:", ""},
        {"./", ""},
        {"a/..", ""},
        {"日本/文件.txt", "日本/文件.txt"},
        // Climbing out, however it is spelled.
        {"../evil", std::nullopt},
        {"..\\evil", std::nullopt},
        {"a/../../evil", std::nullopt},
        {"/../evil", std::nullopt},
        {"C:\\..\\evil", std::nullopt},
        {"..", std::nullopt},
        // Names Windows cannot hold.
        {std::string("a\0b", 3), std::nullopt},
        {"a/b:c", std::nullopt},
        {"a/C:/x", std::nullopt},
        {"what?", std::nullopt},
        {"a*b", std::nullopt},
        {"a<b", std::nullopt},
        {"a|b", std::nullopt},
        {"a\"b", std::nullopt},
        {"tab\there", std::nullopt},
        {"trailing /x", std::nullopt},
        {"dot./x", std::nullopt},
        {"...", std::nullopt},
        {std::string(255, 'a'), std::string(255, 'a')},
        {std::string(256, 'a'), std::nullopt},
        // Reserved device names, alone or before an extension, in any case.
        {"CON", std::nullopt},
        {"bin/nul", std::nullopt},
        {"Aux.txt", std::nullopt},
        {"com1", std::nullopt},
        {"LPT9.log", std::nullopt},
        {"com\u00B9", std::nullopt},
        {"conout$", std::nullopt},
        {"prn .txt", std::nullopt},
        {"console", "console"},
        {"com10", "com10"},
        {"lpt", "lpt"},
        {"nul_", "nul_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = enclosed_entry_path(c.name);
        if (!c.expected) {
            EXPECT_FALSE(got.has_value()) << got->string();
        } else {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(got->generic_string(), *c.expected);
        }
    }
}

TEST(ZipEntryPath, CountsNameLengthInUtf16Units) {
    // 127 characters outside the Basic Multilingual Plane take 254 UTF-16 units; one more
    // makes 256.
    std::string name;
    for (int i = 0; i < 127; ++i) name += "\U0001F600";
    EXPECT_TRUE(is_portable_file_name(name));
    EXPECT_FALSE(is_portable_file_name(name + "\U0001F600"));
    // 255 two-byte characters are 255 units.
    std::string accents;
    // Each é is two bytes in UTF-8 but one UTF-16 unit, so 510 bytes pass where a limit counted in
    // bytes would refuse them.
    for (int i = 0; i < 255; ++i) accents += "\u00E9";
    EXPECT_TRUE(is_portable_file_name(accents));
}

}  // namespace
}  // namespace parvel::zip
