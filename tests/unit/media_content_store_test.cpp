/*
 * Exercises the content-addressed media store. store_bytes_by_md5 and import_file_by_md5 place
 * content in a folder under its lower-case MD5 plus an extension. Both report whether an entry was
 * already present and leave nothing behind when a write fails. file_md5_hex digests a file, while
 * serialize_saved_media and path_to_utf8_lossy give a saved item's JSON text. kMessages supplies
 * the two failure prefixes the store puts before OS errors; FileSizeLimit lowers RLIMIT_FSIZE so
 * writes fail part way, as on a full disk.
 */
#include "media/content/content_store.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "kit/digest.hpp"
#include "kit/error.hpp"
#include "support/command_error.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {
namespace fs = std::filesystem;

// The first text prefixes folder-creation failures and the second prefixes save failures, as the
// error tests below expect.
const StoreMessages kMessages{"创建视频目录失败", "保存视频失败"};

std::span<const std::uint8_t> as_bytes(const std::string& s) {
    // Views the string's bytes without copying, so the string must outlive the span.
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    // Sorted so comparisons do not depend on directory iteration order.
    std::sort(names.begin(), names.end());
    return names;
}

// Makes writes past `bytes` fail with EFBIG, as a full disk would fail them.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // SIGXFSZ is ignored so that exceeding the limit fails the write with EFBIG instead of
        // ending the process.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limited = old_;
        // Only the soft limit is lowered, which lets the destructor raise it back to the saved
        // value.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        // The handler is restored only after the limit is lifted, so no write meets the lowered
        // limit with default signal handling.
        std::signal(SIGXFSZ, old_handler_);
    }

  private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

TEST(SavedMediaJson, KeysInOrderWithEscapesAndPlainUtf8) {
    // The largest 64-bit size must come out as a plain unsigned integer. Backslashes and quotes in
    // the path are escaped, while non-ASCII text stays raw UTF-8.
    const SavedMedia media{"d41d8cd98f00b204e9800998ecf8427e", "mp4", "C:\\data\\\"q\".mp4",
                           "片头 1.mp4", 18446744073709551615ull};
    EXPECT_EQ(
        to_json_text(serialize_saved_media(media)),
        R"({"md5":"d41d8cd98f00b204e9800998ecf8427e","ext":"mp4","path":"C:\\data\\\"q\".mp4",)"
        R"("name":"片头 1.mp4","size":18446744073709551615})");
    // Empty fields are still written, with keys in the same order.
    EXPECT_EQ(to_json_text(serialize_saved_media(SavedMedia{"m", "", "/p", "", 0})),
              R"({"md5":"m","ext":"","path":"/p","name":"","size":0})");
}

TEST(SavedMediaJson, PathTextReplacesInvalidUtf8) {
    // The literal is split so "\xff" is not read together with "b" as one escape. The invalid 0xFF
    // byte becomes U+FFFD (EF BF BD), while valid UTF-8 such as "ä" passes through.
    EXPECT_EQ(path_to_utf8_lossy(fs::path("/tmp/a\xff"
                                          "b")),
              "/tmp/a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(path_to_utf8_lossy(fs::path("/tmp/ä")), "/tmp/ä");
}

TEST(FileMd5, MatchesOneShotDigestAcrossChunkBoundaries) {
    test::TempDir dir;
    // Sizes of zero, one byte, exactly 1 MiB, one past it, and 3 MiB probe the chunk boundaries
    // the test name refers to.
    for (const size_t size :
         {size_t{0}, size_t{1}, size_t{1 << 20}, size_t{(1 << 20) + 1}, size_t{3 << 20}}) {
        std::string content(size, '\0');
        // The i / 4096 term shifts the pattern from block to block, so a chunk read out of place
        // changes the digest.
        for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + i / 4096);
        const fs::path file = dir / ("f" + std::to_string(size));
        test::write_file(file, content);
        EXPECT_EQ(file_md5_hex(file), md5_hex(content)) << size;
    }
    // The empty file's digest is also pinned to a fixed text.
    EXPECT_EQ(file_md5_hex(dir / "f0"), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(FileMd5, UnreadableFileGivesTheReadFailure) {
    test::TempDir dir;
    // The fixed read-failure prefix is followed by the OS message and errno, in the form the error
    // helper writes.
    EXPECT_EQ(test::error_of([&] { file_md5_hex(dir / "missing"); }),
              "读取源文件失败: No such file or directory (os error 2)");
    EXPECT_EQ(test::error_of([&] { file_md5_hex(dir.path()); }),
              "读取源文件失败: Is a directory (os error 21)");
}

// Small content is hashed before anything is written, large content while it is written (its
// name only known at the end): the same answers, and a present entry wins without a trace.
TEST(StoreBytes, StoresOnceUnderTheLowerCaseMd5AndKeepsWhatIsPresent) {
    // 4 MiB plus 3 bytes serves as the large case, hashed while written. The short string covers
    // small content, hashed before writing.
    std::string large((4u << 20) + 3, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 31) ^ (i >> 13));
    for (const std::string& content : {std::string("some video bytes"), large}) {
        SCOPED_TRACE(content.size());
        test::TempDir dir;
        const fs::path folder = dir / "wf" / "videos";
        fs::create_directories(folder.parent_path());  // the workflow's, made by its creation
        const std::string md5 = md5_hex(content);

        const StoredFile first = store_bytes_by_md5(folder, as_bytes(content), "mp4", kMessages);
        EXPECT_EQ(first.md5, md5);
        EXPECT_EQ(first.path, folder / (md5 + ".mp4"));
        EXPECT_EQ(first.size, content.size());
        EXPECT_FALSE(first.was_present);
        EXPECT_EQ(test::read_file(first.path), content);

        // A present entry is trusted, whatever it holds: nothing is rewritten.
        test::write_file(first.path, "tampered");
        // The modification time shows the file was not rewritten, even though new content was at
        // hand.
        const auto stamp = fs::last_write_time(first.path);
        const StoredFile second = store_bytes_by_md5(folder, as_bytes(content), "mp4", kMessages);
        EXPECT_TRUE(second.was_present);
        EXPECT_EQ(second.md5, md5);
        EXPECT_EQ(second.size, content.size());
        EXPECT_EQ(test::read_file(first.path), "tampered");
        EXPECT_EQ(fs::last_write_time(first.path), stamp);

        // Another extension is another file; a folder standing at the name counts as present.
        fs::create_directories(folder / (md5 + ".mov"));
        EXPECT_TRUE(store_bytes_by_md5(folder, as_bytes(content), "mov", kMessages).was_present);
        // A fresh extension is stored beside the others; the listing below confirms it.
        store_bytes_by_md5(folder, as_bytes(content), "webm", kMessages);
        // An extension with a separator is refused with a fixed message rather than an OS error,
        // and adds nothing to the folder.
        EXPECT_EQ(test::error_of([&] { store_bytes_by_md5(folder, as_bytes(content), "/x", kMessages); }),
                  "非法的扩展名");
        EXPECT_EQ(names_in(folder),
                  (std::vector<std::string>{md5 + ".mov", md5 + ".mp4", md5 + ".webm"}));
    }
}

TEST(StoreBytes, PiecesAreStoredInOrderUnderTheGivenDigest) {
    test::TempDir dir;
    const std::string a = "first half,", b = "second half";
    // The digest is supplied by the caller rather than computed, and the pieces are written back
    // to back.
    ContentPieces content{{as_bytes(a), as_bytes(b)}, md5_hex(a + b)};
    const StoredFile stored = store_bytes_by_md5(dir.path(), content, "bin", kMessages);
    EXPECT_EQ(stored.path.filename(), md5_hex(a + b) + ".bin");
    EXPECT_EQ(test::read_file(stored.path), a + b);
    EXPECT_EQ(stored.size, a.size() + b.size());
}

TEST(StoreBytes, ConcurrentStoresOfOneContentConvergeOnOneFile) {
    test::TempDir dir;
    const std::string content(256 * 1024, 'c');
    std::vector<std::thread> threads;
    std::atomic<int> placed{0};
    // Eight threads race on one name. Exactly one may report a fresh placement; the rest must see
    // the entry as present.
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            if (!store_bytes_by_md5(dir.path(), as_bytes(content), "mp4", kMessages).was_present)
                ++placed;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(placed.load(), 1);  // nothing already there was ever replaced
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{md5_hex(content) + ".mp4"});
    EXPECT_EQ(test::read_file(dir / (md5_hex(content) + ".mp4")), content);
}

TEST(StoreBytes, FailedWriteLeavesNeitherTheNameNorATemporaryFile) {
    test::TempDir dir;
    const fs::path folder = dir / "videos";
    fs::create_directories(folder);
    const std::string content(64 * 1024, 'x');
    std::string error;
    {
        // 1000 bytes is far below the 64 KiB content, so the write fails part way. The limit is
        // lifted when the block ends, before the retry.
        FileSizeLimit limit(1000);
        error = test::error_of([&] { store_bytes_by_md5(folder, as_bytes(content), "mp4", kMessages); });
    }
    // os error 27 is EFBIG, prefixed with the save message from kMessages.
    EXPECT_EQ(error, "保存视频失败: File too large (os error 27)");
    // Neither the final name nor any temporary file remains in the folder.
    EXPECT_TRUE(names_in(folder).empty());

    // The next store of that content is complete.
    const StoredFile stored = store_bytes_by_md5(folder, as_bytes(content), "mp4", kMessages);
    EXPECT_EQ(test::read_file(stored.path), content);
}

TEST(StoreBytes, FolderThatCannotBeCreatedGivesTheFolderFailure) {
    test::TempDir dir;
    // A regular file where a parent folder must go makes directory creation fail with ENOTDIR (os
    // error 20).
    test::write_file(dir / "file", "not a folder");
    const std::string content = "x";
    EXPECT_EQ(test::error_of([&] {
                  store_bytes_by_md5(dir / "file" / "videos", as_bytes(content), "mp4", kMessages);
              }),
              "创建视频目录失败: Not a directory (os error 20)");
}

TEST(StoreBytes, ExtensionWithASeparatorIsRefused) {
    test::TempDir dir;
    const std::string content = "x";
    EXPECT_EQ(
        test::error_of([&] { store_bytes_by_md5(dir / "v", as_bytes(content), "/../../x", kMessages); }),
        "非法的扩展名");
    // The extension is refused before the folder is created.
    EXPECT_FALSE(fs::exists(dir / "v"));
}

TEST(ImportFile, CopiesUnderTheMd5OfTheCopyAndDropsRepeats) {
    test::TempDir dir;
    // Five MiB plus 17 bytes with a period of 251. 1 MiB is not a multiple of 251, so each MiB
    // chunk starts at a different phase.
    std::string content((1 << 20) * 5 + 17, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
    const fs::path source = dir / "in" / "Clip.MOV";
    test::write_file(source, content);
    ::chmod(source.c_str(), 0444);
    const fs::path folder = dir / "wf" / "videos";
    fs::create_directories(folder.parent_path());  // the workflow's, made by its creation

    // The extension passed in, not the source's upper-case "MOV", names the copy.
    const StoredFile first = import_file_by_md5(folder, source, "mov", kMessages);
    EXPECT_EQ(first.md5, md5_hex(content));
    EXPECT_EQ(first.size, content.size());
    EXPECT_EQ(test::read_file(first.path), content);
    // The copy is writable by its owner whatever the source's mode.
    EXPECT_NE(fs::status(first.path).permissions() & fs::perms::owner_write, fs::perms::none);

    const auto stamp = fs::last_write_time(first.path);
    const StoredFile again = import_file_by_md5(folder, source, "mov", kMessages);
    EXPECT_TRUE(again.was_present);
    EXPECT_EQ(again.path, first.path);
    EXPECT_EQ(again.size, first.size);
    EXPECT_EQ(fs::last_write_time(first.path), stamp);

    // Importing the stored file itself answers that file.
    const StoredFile itself = import_file_by_md5(folder, first.path, "mov", kMessages);
    EXPECT_TRUE(itself.was_present);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{first.md5 + ".mov"});
}

TEST(ImportFile, FailedCopyRemovesItsTemporaryFile) {
    test::TempDir dir;
    const fs::path folder = dir / "videos";
    // A missing source fails with the save prefix. The folder is still created, and it is left
    // empty.
    EXPECT_EQ(test::error_of([&] { import_file_by_md5(folder, dir / "missing.mp4", "mp4", kMessages); }),
              "保存视频失败: No such file or directory (os error 2)");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(names_in(folder).empty());

    const fs::path source = dir / "big.mp4";
    test::write_file(source, std::string(3 << 20, 'v'));
    std::string error;
    {
        // A 1 MiB limit against a 3 MiB source makes the copy fail midway, and its temporary file
        // must be gone afterwards.
        FileSizeLimit limit(1 << 20);
        error = test::error_of([&] { import_file_by_md5(folder, source, "mp4", kMessages); });
    }
    EXPECT_EQ(error, "保存视频失败: File too large (os error 27)");
    EXPECT_TRUE(names_in(folder).empty());
}

}  // namespace
}  // namespace parvel
