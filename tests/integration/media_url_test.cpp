// Import by URL: `fetch_url_bytes` and the `save_*_from_url` commands against a loopback server.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "kit/digest.hpp"
#include "kit/error.hpp"
#include "kit/json_write.hpp"
#include "support/command_error.hpp"
#include "support/deflate.hpp"
#include "support/loopback_http_server.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"
#include "media/url_fetch.hpp"

namespace parvel {
namespace {
namespace fs = std::filesystem;

// Runs fetch_url_bytes and the save_video_from_url, save_audio_from_url and save_image_from_url
// commands against a loopback HTTP server whose routes SetUp registers. Each route shapes one kind
// of response: sized pattern bodies, chosen or missing Content-Types, empty bodies, 404s, redirect
// chains, gzip encoding, and bodies that stall. Tests either call fetch_url_bytes directly or go
// through the fixture shell via call and saved. They then check the returned JSON or error text,
// the files written under the workflow folder, and the server's request count. The stalling routes
// block on a shared mutex and condition variable that TearDown releases.
constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kGiB = 1024 * kMiB;

// Appends the body's pieces in order, so a test can compare the whole download with the expected
// bytes however the fetch split them.
std::string joined(const DownloadedBody& body) {
    std::string out;
    for (const auto& piece : body.content().pieces)
        out.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    return out;
}

class MediaUrl : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(workflow());  // as the project's creation made it
        auto& routes = server.routes();
        // /bytes/N answers with N bytes equal to test::pattern_bytes(0, N), as the first test
        // checks. An optional type query parameter replaces the default octet-stream Content-Type.
        routes.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const std::uint64_t size = std::stoull(req.matches[1]);
            test::answer_with_pattern(
                res, size,
                req.has_param("type") ? req.get_param_value("type") : "application/octet-stream");
        });
        // The .+ capture spans slashes, so the rest of the path becomes the Content-Type:
        // /typed/image/webp answers as image/webp.
        routes.Get(R"(/typed/(.+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("typed body", std::string(req.matches[1]));
        });
        routes.Get("/untyped", [](const httplib::Request&, httplib::Response& res) {
            // Sends four bytes with an empty content type, giving the image test a response with
            // no usable type to take an extension from.
            res.set_content_provider(4, "", [](size_t, size_t, httplib::DataSink& sink) {
                return sink.write("body", 4);
            });
        });
        routes.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "application/octet-stream");
        });
        routes.Get("/gone", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        routes.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            // One redirect onto the 404 route, so the error must name both the final URL and the
            // URL it was redirected from.
            res.set_redirect("/gone", 301);
        });
        // /hop/N redirects N times before serving a body: /hop/4 takes four hops and succeeds,
        // while /hop/5 takes five and runs into the client's redirect limit.
        routes.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int n = std::stoi(req.matches[1]);
            if (n == 0) {
                res.set_content("end of the chain", "video/mp4");
                return;
            }
            res.set_redirect("/hop/" + std::to_string(n - 1), 301);
        });
        // The body is gzip_plain compressed, with Content-Encoding set, so the fetch has to decode
        // it before it counts bytes against the limit.
        routes.Get("/gzip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(test::gzip_compress(gzip_plain), "application/octet-stream");
        });
        routes.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // Sends four bytes, then blocks this server thread until TearDown sets stall_released.
            // The client sees a body that stops mid-stream and can only end through its own
            // timeout.
            res.set_chunked_content_provider(
                "application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
                    if (offset == 0) return sink.write("head", 4);
                    std::unique_lock lock(stall_mutex);
                    stall_cv.wait(lock, [this] { return stall_released; });
                    sink.done();
                    return true;
                });
        });
        // Announces three gibibytes and sends none of them until the test ends.
        routes.Get("/announced", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                3 * kGiB, "video/mp4", [this](size_t, size_t, httplib::DataSink&) {
                    std::unique_lock lock(stall_mutex);
                    stall_cv.wait(lock, [this] { return stall_released; });
                    // Returning false after release ends the response without ever writing the
                    // announced bytes.
                    return false;
                });
        });
        // Started last, so every route exists before the first request can arrive.
        server.start();
    }

    // Wakes every provider blocked in the stall and announced routes. Without this, their server
    // threads would wait on the condition variable forever.
    void TearDown() override {
        std::lock_guard lock(stall_mutex);
        stall_released = true;
        stall_cv.notify_all();
    }

    // Adds name only when one is given, so a test can leave the key out entirely, either to get
    // the missing-key error or to show that the image command needs no name.
    Answer call(const std::string& command, const std::string& url, const std::string& ext,
                const std::optional<std::string>& name = std::nullopt,
                const std::string& id = "wf-1") {
        Json args{{"workflowId", id}, {"url", url}, {"ext", ext}};
        if (name) args["name"] = *name;
        return f.call(command, to_json_text(args));
    }

    // On an error answer, records a test failure that shows the error text and returns a default
    // Json instead of parsing that text.
    Json saved(const std::string& command, const std::string& url, const std::string& ext,
               const std::optional<std::string>& name = std::nullopt) {
        const Answer a = call(command, url, ext, name);
        EXPECT_EQ(a.kind, Answer::Kind::Json) << a.text;
        return a.kind == Answer::Kind::Json ? Json::parse(a.text) : Json();
    }

    // The wf-1 folder that SetUp creates. Failing commands must leave it empty.
    fs::path workflow() const { return f.data_dir() / "canvases" / "wf-1"; }

    test::ShellFixture f;
    test::LoopbackHttpServer server;
    // The plain bytes behind the gzip route. The gzip test sets the limit one byte below their
    // size.
    const std::string gzip_plain = test::pattern_bytes(7, 300'000);
    // Shared by the two stalling routes and TearDown: stall_released is flipped once under the
    // mutex, and the predicate waits read it under the same lock.
    std::mutex stall_mutex;
    std::condition_variable stall_cv;
    bool stall_released = false;
};

// 1048576 equals kMiB and passes. 1048577 is one byte over and is refused with the limit shown in
// whole MB.
TEST_F(MediaUrl, FetchAcceptsExactlyTheLimitAndRefusesOneByteMore) {
    const DownloadedBody body = fetch_url_bytes(server.url("/bytes/1048576"), kMiB);
    EXPECT_EQ(body.size(), kMiB);
    EXPECT_EQ(body.md5, md5_hex(test::pattern_bytes(0, kMiB)));
    EXPECT_EQ(joined(body), test::pattern_bytes(0, kMiB));

    EXPECT_EQ(test::error_of([&] { fetch_url_bytes(server.url("/bytes/1048577"), kMiB); }),
              "下载内容超过上限（1 MB）");
    // These are the video (2048 MiB) and audio (500 MiB) caps that the save commands report
    // further down.
    EXPECT_EQ(over_limit_message(2048 * kMiB), "下载内容超过上限（2048 MB）");
    EXPECT_EQ(over_limit_message(500 * kMiB), "下载内容超过上限（500 MB）");
}

TEST_F(MediaUrl, AnnouncedLengthPastTheLimitIsRefusedBeforeTheBody) {
    // The body never comes: only the announced length can end these before their timeouts.
    EXPECT_EQ(test::error_of([&] {
                  fetch_url_bytes(server.url("/announced"), kMiB, std::chrono::seconds(60));
              }),
              "下载内容超过上限（1 MB）");
    // 3 GiB exceeds both caps, so each command is refused with its own limit from the announced
    // length alone.
    for (const auto& [command, message] :
         {std::pair{"save_video_from_url", "下载内容超过上限（2048 MB）"},
          std::pair{"save_audio_from_url", "下载内容超过上限（500 MB）"}}) {
        const Json args{{"workflowId", "wf-1"}, {"url", server.url("/announced")}, {"ext", ""},
                        {"name", ""}, {"timeoutMs", 60'000}};
        EXPECT_EQ(f.call(command, to_json_text(args)).text, message) << command;
    }
    // One request for the direct fetch and one for each command, with nothing stored.
    EXPECT_EQ(server.request_count(), 3u);
    EXPECT_TRUE(fs::is_empty(workflow()));
}

// With 300 ms left, the stalled body ends as a read failure rather than waiting for TearDown.
TEST_F(MediaUrl, TheCallersTimeLeftEndsTheDownload) {
    const Json args{{"workflowId", "wf-1"}, {"url", server.url("/stall")}, {"ext", ""},
                    {"name", ""}, {"timeoutMs", 300}};
    const Answer a = f.call("save_video_from_url", to_json_text(args));
    EXPECT_TRUE(a.text.starts_with("读取下载数据失败: ")) << a.text;
    // Zero, negative and non-numeric timeoutMs values are each refused as errors.
    for (const Json bad : {Json(0), Json(-5), Json("soon")}) {
        Json refused = args;
        refused["timeoutMs"] = bad;
        EXPECT_EQ(f.call("save_video_from_url", to_json_text(refused)).kind, Answer::Kind::Error);
    }
    EXPECT_TRUE(fs::is_empty(workflow()));
}

TEST_F(MediaUrl, FetchDecodesGzipAndCountsTheDecodedBytes) {
    // Decoding gives exactly gzip_plain. With a limit of 299999 bytes, one below the decoded
    // length, the fetch is refused; 299999 / 1048576 rounds down, so the message says 0 MB.
    EXPECT_EQ(joined(fetch_url_bytes(server.url("/gzip"), kMiB)), gzip_plain);
    EXPECT_EQ(test::error_of([&] { fetch_url_bytes(server.url("/gzip"), gzip_plain.size() - 1); }),
              "下载内容超过上限（0 MB）");
}

// Same stall as the command test, but through fetch_url_bytes with a 300 ms timeout.
TEST_F(MediaUrl, StalledBodyPastTheTimeoutIsAReadFailure) {
    const std::string error = test::error_of(
        [&] { fetch_url_bytes(server.url("/stall"), kMiB, std::chrono::milliseconds(300)); });
    EXPECT_TRUE(error.starts_with("读取下载数据失败: ")) << error;
}

TEST_F(MediaUrl, VideoAndAudioAreStoredWithTheirArguments) {
    // MOV comes back lowercased as mov. The file is named after the body's md5 under videos, and
    // the extension is appended to the given name: Take 1 becomes Take 1.mov.
    const Json video = saved("save_video_from_url", server.url("/bytes/5000"), "MOV", "Take 1");
    const std::string md5 = md5_hex(test::pattern_bytes(0, 5000));
    EXPECT_EQ(to_json_text(video),
              to_json_text(Json{{"md5", md5},
                                {"ext", "mov"},
                                {"path", (workflow() / "videos" / (md5 + ".mov")).string()},
                                {"name", "Take 1.mov"},
                                {"size", 5000}}));
    EXPECT_EQ(test::read_file(video["path"].get<std::string>()), test::pattern_bytes(0, 5000));

    // Audio never looks at the Content-Type.
    const Json audio =
        saved("save_audio_from_url", server.url("/bytes/300?type=audio/mpeg"), "", "");
    // With ext and name empty, the audio command falls back to m4a and generated.m4a, even though
    // the server announced audio/mpeg.
    EXPECT_EQ(audio["ext"], "m4a");
    EXPECT_EQ(audio["name"], "generated.m4a");
    EXPECT_TRUE(
        fs::is_regular_file(workflow() / "audio" / (audio["md5"].get<std::string>() + ".m4a")));
}

// image/webp and image/jpeg yield webp and jpg. Octet-stream, an icon type and a missing type fall
// back to the ext argument png. The name argument is ignored, so every name is generated plus the
// chosen extension.
TEST_F(MediaUrl, ImageExtensionComesFromTheContentTypeElseTheArgument) {
    struct Case {
        std::string path;
        std::string ext;
    };
    const Case cases[] = {
        {"/typed/image/webp", "webp"},
        {"/typed/image/jpeg", "jpg"},
        {"/typed/application/octet-stream", "png"},
        {"/typed/image/vnd.microsoft.icon", "png"},
        {"/untyped", "png"},
    };
    for (const auto& c : cases) {
        const Json image = saved("save_image_from_url", server.url(c.path), "png", "ignored");
        EXPECT_EQ(image["ext"], c.ext) << c.path;
        EXPECT_EQ(image["name"], "generated." + c.ext) << c.path;
    }
}

// Video and audio share one empty-body message, while images have their own. Either way nothing is
// written.
TEST_F(MediaUrl, EmptyBodies) {
    EXPECT_EQ(call("save_video_from_url", server.url("/empty"), "", "").text, "下载内容为空");
    EXPECT_EQ(call("save_audio_from_url", server.url("/empty"), "", "").text, "下载内容为空");
    EXPECT_EQ(call("save_image_from_url", server.url("/empty"), "").text, "图片数据为空");
    EXPECT_TRUE(fs::is_empty(workflow()));
}

TEST_F(MediaUrl, ImageOverFiftyMegabytesIsRefused) {
    // 52428801 is 50 MiB plus one byte, just past the image cap.
    const Answer a = call("save_image_from_url", server.url("/bytes/52428801?type=image/png"), "");
    EXPECT_EQ(a.text, "下载内容超过上限（50 MB）");
    EXPECT_TRUE(fs::is_empty(workflow()));
}

// A 404 names the final URL, a redirected one also names the original, and the image command uses
// its own prefix.
TEST_F(MediaUrl, ErrorStatusesAndRedirects) {
    EXPECT_EQ(call("save_video_from_url", server.url("/gone"), "", "").text,
              "下载失败: " + server.url("/gone") + ": status code 404");
    EXPECT_EQ(call("save_audio_from_url", server.url("/moved"), "", "").text,
              "下载失败: " + server.url("/gone") + ": status code 404 (redirected from " +
                  server.url("/moved") + ")");
    EXPECT_EQ(call("save_image_from_url", server.url("/gone"), "").text,
              "下载图片失败: " + server.url("/gone") + ": status code 404");

    // Four hops stay within the limit and the end body is stored; five hops exceed it.
    EXPECT_EQ(saved("save_video_from_url", server.url("/hop/4"), "", "")["md5"],
              md5_hex("end of the chain"));
    EXPECT_EQ(call("save_video_from_url", server.url("/hop/5"), "", "").text,
              "下载失败: Too Many Redirects: reached max redirects (5)");
}

// file and ftp URLs are refused by scheme, and an unparsable string is refused as a bad URL, all
// before anything is written.
TEST_F(MediaUrl, OnlyHttpAndHttpsAreFetched) {
    EXPECT_EQ(call("save_video_from_url", "file:///etc/hostname", "", "").text,
              "下载失败: file:///etc/hostname: Unknown Scheme: scheme \"file\" is not supported");
    EXPECT_TRUE(call("save_image_from_url", "ftp://127.0.0.1/x.png", "")
                    .text.starts_with("下载图片失败: ftp://127.0.0.1/x.png: Unknown Scheme"));
    EXPECT_TRUE(
        call("save_audio_from_url", "::not a url", "", "").text.starts_with("下载失败: Bad URL"));
    EXPECT_TRUE(fs::is_empty(workflow()));
}

// Each case fails in argument parsing or validation. The first case shows that a missing ext is
// reported before the bad workflowId nope is looked at. Slashes and .. in ext are refused.
TEST_F(MediaUrl, ChecksComeBeforeAnyRequest) {
    const std::string url = server.url("/bytes/10");
    struct Case {
        std::string command;
        std::string args;
        std::string error;
    };
    const Case cases[] = {
        {"save_image_from_url", to_json_text(Json{{"workflowId", "nope"}, {"url", url}}),
         "invalid args `ext` for command `save_image_from_url`: command save_image_from_url "
         "missing required key ext"},
        {"save_video_from_url",
         to_json_text(Json{{"workflowId", "wf-1"}, {"url", url}, {"ext", ""}}),
         "invalid args `name` for command `save_video_from_url`: command save_video_from_url "
         "missing required key name"},
        {"save_video_from_url",
         to_json_text(Json{{"workflowId", "wf-1x"}, {"url", url}, {"ext", ""}, {"name", ""}}),
         "非法的 workflow_id"},
        {"save_video_from_url",
         to_json_text(Json{{"workflowId", "wf-1"}, {"url", url}, {"ext", "../../x"}, {"name", ""}}),
         "非法的扩展名"},
        {"save_image_from_url",
         to_json_text(Json{{"workflowId", "wf-1"}, {"url", url}, {"ext", "a/b"}}), "非法的扩展名"},
    };
    for (const auto& c : cases) {
        const Answer a = f.call(c.command, c.args);
        EXPECT_EQ(a.kind, Answer::Kind::Error) << c.args;
        EXPECT_EQ(a.text, c.error) << c.args;
    }
    // Zero requests shows that every refusal happened before fetching.
    EXPECT_EQ(server.request_count(), 0u);
    // The image command reads no name: one sent is ignored, none is needed.
    EXPECT_EQ(call("save_image_from_url", url, "", std::nullopt).kind, Answer::Kind::Json);
}

}  // namespace
}  // namespace parvel
