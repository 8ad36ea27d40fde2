// Uploads to a stand-in backend on 127.0.0.1.
#include "media/image/backend_upload.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fake_backend.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"

namespace parvel {
namespace {

namespace fs = std::filesystem;

const std::string kMd5A = "0123456789abcdef0123456789abcdef";
const std::string kMd5B = "fedcba9876543210fedcba9876543210";
const std::string kMd5C = "00000000000000000000000000000000";

// Each test gets its own shell, its own folder of source files and its own backend. The backend's
// received() list grows with every request the test makes, so request counts add up over all of
// its upload calls.
struct Upload : ::testing::Test {
    test::ShellFixture f;
    test::TempDir files;
    test::FakeBackend backend;

    // Writes the content under the temporary folder and returns the path as text, ready for a file
    // reference. Calling it again with the same name rewrites that file.
    std::string file(const std::string& name, const std::string& content) {
        test::write_file(files / name, content);
        return (files / name).string();
    }
    // Builds the command's JSON argument by hand. baseUrl is escaped with json_string_literal, but
    // list is spliced in raw, which lets tests pass lists that are malformed on purpose.
    Answer upload(const std::string& base, const std::string& list) {
        return f.call("upload_files_to_backend",
                      R"({"baseUrl":)" + json_string_literal(base) + R"(,"files":)" + list + "}");
    }
};

// Builds the object form of a file reference. The path is JSON-escaped, but md5 is inserted
// exactly as given, so tests can pass digests the command must refuse.
std::string ref(const std::string& md5, const std::string& path) {
    return R"({"md5":")" + md5 + R"(","path":)" + json_string_literal(path) + "}";
}

void expect_json(const Answer& a, const std::string& text) {
    ASSERT_EQ(a.kind, Answer::Kind::Json) << a.text;
    EXPECT_EQ(a.text, text);
}

void expect_error(const Answer& a, const std::string& text) {
    ASSERT_EQ(a.kind, Answer::Kind::Error) << a.text;
    EXPECT_EQ(a.text, text);
}

TEST_F(Upload, SendsTheFileAsOneMultipartRequest) {
    // The explicit length 17 keeps the embedded NUL byte and everything after it in the string.
    // The content also carries the boundary prefix text, so the test checks that it survives
    // inside the file part.
    const std::string content("\x89PNG\0\r\n--parvel2_", 17);
    // Runs once with the content and once with an empty file. Each run makes one query and then
    // one upload, which is why four requests are expected below.
    for (const std::string& body : {content, std::string()}) {
        const std::string path = file("a.png", body);
        // The base ends in three slashes, yet the paths below begin with a single /files, so
        // trailing slashes are trimmed before the paths are joined on.
        expect_json(upload(backend.origin() + "///", "[" + ref(kMd5A, path) + "]"),
                    R"(["http://cdn/)" + kMd5A + R"("])");
    }
    // Entries 0 and 1 are the query and upload for the content; entries 2 and 3 are the same pair
    // for the empty file.
    const auto got = backend.received();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_EQ(got[0].path, "/files/" + kMd5A + "/url");
    EXPECT_EQ(got[1].method, "POST");
    EXPECT_EQ(got[1].path, "/files/upload");
    // The boundary is the fixed prefix plus the file's digest, so it differs from one file to the
    // next.
    EXPECT_EQ(got[1].content_type, "multipart/form-data; boundary=parvel2_" + kMd5A);
    using Part = std::array<std::string, 3>;
    // A part compares as filename, content type and body; the md5 field part has neither filename
    // nor type.
    EXPECT_EQ(got[1].parts.at("file"), (Part{kMd5A, "application/octet-stream", content}));
    EXPECT_EQ(got[1].parts.at("md5"), (Part{"", "", kMd5A}));
    EXPECT_EQ(got[3].parts.at("file"), (Part{kMd5A, "application/octet-stream", ""}));
}

// upload_body_head opens the file part and the caller writes the file bytes after it.
// upload_body_tail then closes that part, adds the md5 field and ends with the boundary followed
// by two dashes.
TEST(UploadBody, FramesTheContentWithTheTwoParts) {
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    const std::string b = "--parvel2_" + md5;
    EXPECT_EQ(upload_body_head(md5),
              b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + md5 +
                  "\"\r\nContent-Type: application/octet-stream\r\n\r\n");
    EXPECT_EQ(upload_body_tail(md5),
              "\r\n" + b + "\r\nContent-Disposition: form-data; name=\"md5\"\r\n\r\n" + md5 +
                  "\r\n" + b + "--\r\n");
    EXPECT_EQ(upload_content_type(md5), "multipart/form-data; boundary=parvel2_" + md5);
}

TEST_F(Upload, ReusesWhatTheBackendHoldsAndUploadsTheRest) {
    // Query answers are read in three ways. A JSON string with spaces around it is used as the
    // URL, and an empty string is kept as an empty URL, so that file is not uploaded. An object
    // holding url does not count as known, so that file is uploaded.
    backend.on_query = [](const std::string& md5, httplib::Response& res) {
        if (md5 == kMd5A) res.set_content(R"( "http://cdn/known" )", "application/json");
        if (md5 == kMd5B) res.set_content(R"("")", "application/json");
        if (md5 == kMd5C) res.set_content(R"({"url":"http://cdn/object"})", "application/json");
    };
    const std::string list = "[" + ref(kMd5A, file("a", "A")) + "," + ref(kMd5B, file("b", "B")) +
                             "," + ref(kMd5C, file("c", "C")) + "]";
    expect_json(upload(backend.origin(), list),
                R"(["http://cdn/known","","http://cdn/)" + kMd5C + R"("])");
    // Only the kMd5C file goes to the upload endpoint.
    EXPECT_EQ(backend.received().size(), 4u);  // three queries, one upload
}

TEST_F(Upload, QueryFailuresOnlyMeanUpload) {
    // The query fails in a different way each time: an error status with a usable body, a body
    // that is not JSON, JSON that is not a string, and a string followed by trailing text. Every
    // one falls through to an upload instead of an error.
    struct Case {
        int status;
        std::string body;
    } cases[] = {
        {500, R"("http://cdn/ignored")"}, {200, "not json"}, {200, "[1]"}, {200, "\"a\" x"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        backend.on_query = [&c](const std::string&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "application/json");
        };
        expect_json(upload(backend.origin(), "[" + ref(kMd5A, file("a", "A")) + "]"),
                    R"(["http://cdn/)" + kMd5A + R"("])");
    }
}

// Folders, missing paths, FIFOs and devices are no files to upload.
TEST_F(Upload, FilesNotOnDiskAreSkipped) {
    // The mkfifo call must succeed, or the fifo entry would only repeat the missing-path case.
    ASSERT_EQ(::mkfifo((files / "fifo").c_str(), 0600), 0);
    // The list mixes a real file, the temporary folder itself, a missing path, the FIFO, a
    // character device and an array-form [md5, path] reference. Only the first and last are
    // regular files, so only their two URLs come back, in list order.
    const std::string list = "[" + ref(kMd5A, file("a", "A")) + "," +
                             ref(kMd5B, files.path().string()) + "," +
                             ref(kMd5B, (files / "gone").string()) + "," +
                             ref(kMd5B, (files / "fifo").string()) + "," + ref(kMd5B, "/dev/zero") +
                             "," + R"([")" + kMd5C +
                             R"(",)" + json_string_literal(file("c", "C")) + "]]";
    expect_json(upload(backend.origin(), list),
                R"(["http://cdn/)" + kMd5A + R"(","http://cdn/)" + kMd5C + R"("])");
}

TEST_F(Upload, EmptyListSendsNothing) {
    expect_json(upload(backend.origin(), "[]"), "[]");
    // The empty list is answered without any request reaching the backend.
    EXPECT_TRUE(backend.received().empty());
}

// Each case spoils the second file's upload answer: url of the wrong type, no url, a bare string,
// non-JSON, or an error status. A bare string, which the query endpoint accepts, is refused here,
// and the command answers an error instead of a partial list.
TEST_F(Upload, UploadAnswersThatGiveNoUrl) {
    struct Case {
        int status;
        std::string body;
        std::string error;  // a prefix when it ends with ": "
    } cases[] = {
        {200, R"({"url":5})", "上传接口未返回 url"},
        {200, R"({"href":"x"})", "上传接口未返回 url"},
        {200, R"("http://cdn/string")", "上传接口未返回 url"},
        {200, "<html>", "上传响应不是有效 JSON: parse error at line 1, column 1: "},
        {500, R"({"url":"x"})", "上传风格图片失败: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        backend.on_upload = [&c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "application/json");
        };
        // The first file's URL is not kept when the second fails.
        backend.on_query = [](const std::string& md5, httplib::Response& res) {
            if (md5 == kMd5A) res.set_content(R"("http://cdn/known")", "application/json");
        };
        const Answer a = upload(backend.origin(), "[" + ref(kMd5A, file("a", "A")) + "," +
                                                      ref(kMd5B, file("b", "B")) + "]");
        ASSERT_EQ(a.kind, Answer::Kind::Error) << a.text;
        // Messages that carry parser or transport detail are matched by their prefix only.
        if (c.error.ends_with(": ")) {
            EXPECT_TRUE(a.text.starts_with(c.error)) << a.text;
        } else {
            EXPECT_EQ(a.text, c.error);
        }
    }
    // The last request of the last case is the failed upload itself, so nothing further is sent
    // after an upload fails.
    EXPECT_EQ(backend.received().back().path, "/files/upload");
}

// The message names the full upload URL, built from the base with its single trailing slash
// dropped, followed by the HTTP status.
TEST_F(Upload, ErrorStatusNamesTheAddress) {
    backend.on_upload = [](const httplib::Request&, httplib::Response& res) { res.status = 503; };
    expect_error(upload(backend.origin() + "/", "[" + ref(kMd5A, file("a", "A")) + "]"),
                 "上传风格图片失败: " + backend.origin() + "/files/upload: status code 503");
}

// The origin given here is expected to refuse connections. A connection failure carries the same
// prefix as an error status, and the rest of the text comes from the transport, so only the prefix
// is checked.
TEST_F(Upload, UnreachableBackend) {
    const Answer a = upload("http://127.0.0.1:1", "[" + ref(kMd5A, file("a", "A")) + "]");
    ASSERT_EQ(a.kind, Answer::Kind::Error);
    EXPECT_TRUE(a.text.starts_with("上传风格图片失败: ")) << a.text;
}

// Digests are checked for every entry before any request is sent. A valid first entry is not sent
// when a later one is bad, as the empty received() list confirms. The bad values are path-like
// text, 31 characters, and 32 characters outside hex.
TEST_F(Upload, RefusesAnythingButADigestBeforeSending) {
    for (const std::string bad :
         {"../../admin", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "ghijklmnopqrstuvwxyz0123456789ab"}) {
        SCOPED_TRACE(bad);
        expect_error(upload(backend.origin(), "[" + ref(kMd5A, file("a", "A")) + "," +
                                                  ref(bad, file("b", "B")) + "]"),
                     "非法的 md5");
    }
    // Lists of the wrong shape fail in argument decoding, with a message naming the field and the
    // command. The array form must hold exactly two elements.
    const std::string prefix = "invalid args `files` for command `upload_files_to_backend`: ";
    const std::pair<std::string, std::string> malformed[] = {
        {R"([{"md5":"x"}])", "missing field `path`"},
        {"[5]", "invalid type: integer `5`, expected struct BackendFileRef"},
        {R"([["a","b","c"]])", "invalid length 3, expected struct BackendFileRef with 2 elements"},
    };
    for (const auto& [list, reason] : malformed) {
        expect_error(upload(backend.origin(), list), prefix + reason);
    }
    EXPECT_TRUE(backend.received().empty());
}

}  // namespace
}  // namespace parvel
