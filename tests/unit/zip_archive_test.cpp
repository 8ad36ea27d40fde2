/*
 * Tests ZipArchive against archives that make_zip writes to disk: entry kinds and modes, streamed
 * reading, checks of CRC and size, refused compression methods, open failures by stage, and names
 * holding a NUL. ZipArchive::open answers a variant of the archive or an ArchiveFailure.
 * open_entry takes an index and answers an entry or an error string. ZipEntry::read fills the
 * caller's buffer until it reports zero bytes at the end, or an error.
 */
#include "zip/zip_archive.hpp"

#include <gtest/gtest.h>

#include <array>
#include <variant>

#include "support/test_env.hpp"
#include "support/zip_writer.hpp"

namespace parvel::zip {
namespace {

using test::make_zip;
using test::ZipEntrySetup;

// Throws on failure so each test can use the archive directly; the archive is moved out of the
// variant it came in.
ZipArchive open_ok(const std::filesystem::path& path) {
    auto opened = ZipArchive::open(path);
    if (auto* failure = std::get_if<ArchiveFailure>(&opened)) {
        throw std::runtime_error("open failed: " + failure->description);
    }
    return std::move(std::get<ZipArchive>(opened));
}

// Reads the whole content, or the first failure prefixed with "!".
std::string read_all(ZipEntry& entry) {
    std::string out;
    std::array<std::uint8_t, 7> buffer{};  // small, so that content arrives in many pieces
    while (true) {
        auto n = entry.read(buffer);
        // A failure drops whatever was read before it, so a caller sees only "!" and the message,
        // never partial content.
        if (!n) return "!" + n.error();
        if (*n == 0) return out;
        out.append(reinterpret_cast<const char*>(buffer.data()), *n);
    }
}

// Each test gets its own TempDir, and write_zip always writes package.zip there, so a second call
// replaces the first archive.
class ZipArchiveTest : public ::testing::Test {
  protected:
    std::filesystem::path write_zip(const std::vector<ZipEntrySetup>& entries) {
        const auto path = dir / "package.zip";
        test::write_file(path, make_zip(entries));
        return path;
    }
    test::TempDir dir;
};

// Five entry kinds: a folder, a deflated 100,000-byte executable, a stored file with no recorded
// mode, a symlink, and a name ending in a backslash.
TEST_F(ZipArchiveTest, ReadsEntriesByIndexWithTheirNamesAndModes) {
    const std::string big(100'000, 'x');
    ZipEntrySetup deflated = test::zip_file("bin/parvel-agent", big, 0100755);
    deflated.method = ZipEntrySetup::Method::Deflated;
    auto archive = open_ok(write_zip({
        test::zip_folder("bin/"),
        deflated,
        test::zip_file("readme.txt", "hello"),
        test::zip_symlink("link", "/etc/passwd"),
        test::zip_file("win\\dir\\", ""),
    }));
    ASSERT_EQ(archive.entry_count(), 5u);

    auto folder = archive.open_entry(0);
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_TRUE(folder->is_folder());
    // The mode includes the file-type bits, 040 for a folder here and 0100 for a regular file
    // below.
    EXPECT_EQ(folder->unix_mode(), 040755u);

    auto exe = archive.open_entry(1);
    ASSERT_TRUE(exe) << exe.error();
    EXPECT_EQ(exe->name(), "bin/parvel-agent");
    EXPECT_FALSE(exe->is_folder());
    EXPECT_FALSE(exe->is_symlink());
    EXPECT_EQ(exe->unix_mode(), 0100755u);
    EXPECT_EQ(read_all(*exe), big);

    auto plain = archive.open_entry(2);
    ASSERT_TRUE(plain);
    // An entry made without a mode reports none rather than zero.
    EXPECT_FALSE(plain->unix_mode().has_value());
    EXPECT_EQ(read_all(*plain), "hello");
    // The entry's name comes back as a relative path to place under a destination.
    EXPECT_EQ(plain->enclosed_path()->generic_string(), "readme.txt");

    auto link = archive.open_entry(3);
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->is_symlink());

    auto backslash_folder = archive.open_entry(4);
    ASSERT_TRUE(backslash_folder);
    EXPECT_TRUE(backslash_folder->is_folder());
}

// Each forged entry opens without complaint; the mismatch shows only while reading. Covered: a
// wrong CRC with each method, a declared size smaller than the content with each method, and a
// deflated size larger than the content.
TEST_F(ZipArchiveTest, ChecksContentAgainstTheRecordedCrcAndSize) {
    const std::string content = "the agent executable";
    auto forged = [&](ZipEntrySetup::Method method, auto change) {
        ZipEntrySetup setup = test::zip_file("x", content);
        setup.method = method;
        change(setup);
        return setup;
    };
    using M = ZipEntrySetup::Method;
    const std::vector<ZipEntrySetup> cases = {
        forged(M::Stored, [](ZipEntrySetup& s) { s.crc = 0x12345678; }),
        forged(M::Deflated, [](ZipEntrySetup& s) { s.crc = 0x12345678; }),
        // Declared smaller than the content: more arrives than was promised.
        forged(M::Stored, [&](ZipEntrySetup& s) { s.size = 5; }),
        forged(M::Deflated, [&](ZipEntrySetup& s) { s.size = 5; }),
        // Declared larger than the content.
        forged(M::Deflated, [&](ZipEntrySetup& s) { s.size = 500; }),
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto archive = open_ok(write_zip({cases[i]}));
        auto entry = archive.open_entry(0);
        ASSERT_TRUE(entry) << entry.error();
        const std::string got = read_all(*entry);
        // Only the "!" is checked, since the wording of the message is left to the archive.
        EXPECT_EQ(got.substr(0, 1), "!") << got;
    }
}

// Opening the archive and its other entries still works; only opening the entry with method code 6
// fails, and it must give a message.
TEST_F(ZipArchiveTest, RefusesUnsupportedMethodsWhenTheEntryIsOpened) {
    ZipEntrySetup odd = test::zip_file("x", "data");
    odd.method_code = 6;  // implode, which nobody reads any more
    auto archive = open_ok(write_zip({test::zip_file("ok", "fine"), odd}));
    EXPECT_TRUE(archive.open_entry(0));
    auto entry = archive.open_entry(1);
    ASSERT_FALSE(entry);
    EXPECT_FALSE(entry.error().empty());
}

// The stage tells which step failed: File for a path that cannot be opened, Directory for 5000
// bytes of 'j' that hold no central directory.
TEST_F(ZipArchiveTest, TellsAMissingFileFromOneWithoutADirectory) {
    auto missing = ZipArchive::open(dir / "nothing.zip");
    ASSERT_TRUE(std::holds_alternative<ArchiveFailure>(missing));
    EXPECT_EQ(std::get<ArchiveFailure>(missing).stage, ArchiveFailure::Stage::File);

    test::write_file(dir / "junk.zip", std::string(5000, 'j'));
    auto junk = ZipArchive::open(dir / "junk.zip");
    ASSERT_TRUE(std::holds_alternative<ArchiveFailure>(junk));
    EXPECT_EQ(std::get<ArchiveFailure>(junk).stage, ArchiveFailure::Stage::Directory);
    EXPECT_FALSE(std::get<ArchiveFailure>(junk).description.empty());
}

// libzip shows a NUL in a stored name as a space; the name must still be refused, and the
// entries around it keep their paths.
TEST_F(ZipArchiveTest, NameHoldingANulIsRefused) {
    // The second name is nine bytes with a NUL at index 4; the third is that name with a space in
    // its place, which must stay distinct and keep its path.
    auto archive = open_ok(write_zip({
        test::zip_file("a.txt", "a"),
        test::zip_file(std::string("evil\0.txt", 9), "x"),
        test::zip_file("evil .txt", "y"),
    }));
    ASSERT_EQ(archive.entry_count(), 3u);
    const std::optional<std::string> expected[] = {"a.txt", std::nullopt, "evil .txt"};
    for (std::uint64_t i = 0; i < 3; ++i) {
        auto entry = archive.open_entry(i);
        ASSERT_TRUE(entry) << entry.error();
        const auto path = entry->enclosed_path();
        // A refused name still opens as an entry; only its enclosed path is nullopt.
        EXPECT_EQ(path ? std::optional(path->generic_string()) : std::nullopt, expected[i]) << i;
    }
}

// An archive with no entries opens as valid and reports a count of zero.
TEST_F(ZipArchiveTest, AnEmptyArchiveHasNoEntries) {
    auto archive = open_ok(write_zip({}));
    EXPECT_EQ(archive.entry_count(), 0u);
}

}  // namespace
}  // namespace parvel::zip
