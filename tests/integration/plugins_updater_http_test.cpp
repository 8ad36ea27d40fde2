// The updater against a real HTTP server on 127.0.0.1: manifest, package download with progress,
// signature checks and the install, as the page drives them through the plug-in's handles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "kit/error.hpp"
#include "support/command_error.hpp"
#include "support/loopback_http_server.hpp"
#include "support/test_env.hpp"
#include "support/update_package.hpp"
#include "plugins/updater/http_update_transport.hpp"
#include "plugins/updater/update_sessions.hpp"

namespace parvel {
namespace {
namespace fs = std::filesystem;

// Serves the update endpoint and the package from prepared answers.
class UpdateServer {
  public:
    // Handlers read the prepared answers under mutex_, because the answer_* calls from the test
    // may change them between requests.
    UpdateServer() {
        server_.routes().Get("/api/app/version",
                             [this](const httplib::Request&, httplib::Response& res) {
                                 std::lock_guard lock(mutex_);
                                 res.status = manifest_status_;
                                 // Only a 200 carries the manifest. The default 204 is the "no
                                 // update" answer.
                                 if (manifest_status_ == 200)
                                     res.set_content(manifest_, "application/json");
                             });
        server_.routes().Get(
            "/files/parvel2-1.2.0.tar.gz", [this](const httplib::Request&, httplib::Response& res) {
                std::lock_guard lock(mutex_);
                res.status = package_status_;
                if (package_status_ != 200) return;
                if (!chunked_) {
                    res.set_content(package_, "application/gzip");
                    return;
                }
                // The init-capture copies package_, so the provider streams a stable body. Each
                // call writes at most 8192 bytes from offset: a 20,000-byte body goes out as 8192,
                // 8192 and 3616 bytes, and the following call reports done.
                res.set_chunked_content_provider(
                    "application/gzip", [body = package_](size_t offset, httplib::DataSink& sink) {
                        if (offset < body.size()) {
                            sink.write(body.data() + offset,
                                       std::min<size_t>(8192, body.size() - offset));
                        } else {
                            sink.done();
                        }
                        return true;
                    });
            });
        server_.start();
    }

    std::string url(std::string_view path) const { return server_.url(path); }
    void answer_manifest(int status, std::string body = {}) {
        std::lock_guard lock(mutex_);
        manifest_status_ = status;
        manifest_ = std::move(body);
    }
    void answer_package(int status, std::string body, bool chunked = false) {
        std::lock_guard lock(mutex_);
        package_status_ = status;
        package_ = std::move(body);
        chunked_ = chunked;
    }

  private:
    test::LoopbackHttpServer server_;
    std::mutex mutex_;
    // Until a test configures them, the manifest answers 204 and the package 404.
    int manifest_status_ = 204;
    std::string manifest_;
    int package_status_ = 404;
    std::string package_;
    bool chunked_ = false;
};

class UpdaterHttpTest : public ::testing::Test {
  protected:
    // key_ uses dir_, which is declared earlier and so is constructed first.
    UpdaterHttpTest() : key_(dir_.path(), "release") {
        test::write_file(install_dir_ / "parvel2", "old program");
        std::string program(400 * 1024, '\0');
        std::uint32_t noise = 7;  // incompressible, so the download takes many pieces
        // Each byte takes the top byte of a running integer sequence, so the 400 KiB program
        // barely compresses.
        for (char& c : program) c = static_cast<char>((noise = noise * 1664525 + 1013904223) >> 24);
        test::write_tar_gz(package_,
                           {{"parvel2", program, '0', 0755}, {"resources/notes.txt", "new"}});
        // Kept to compare against the file the updater installs.
        program_ = program;
    }

    UpdateSessions sessions(const std::string& public_key) {
        UpdaterConfig config{{server_.url("/api/app/version")},
                             public_key,
                             true,
                             "0.0.1",
                             "linux-x86_64",
                             install_dir_,
                             dir_ / "downloads"};
        // The event callback appends under events_mutex_. The tests read events_ only after
        // download_and_install has returned.
        return UpdateSessions(
            std::make_shared<Updater>(config, std::make_shared<HttpUpdateTransport>()),
            [this](const std::string& label, std::string_view event, const Json& payload) {
                std::lock_guard lock(events_mutex_);
                events_.push_back({label, std::string(event), payload});
            });
    }

    // The manifest points the linux-x86_64 platform at the package route and serves the current
    // package file. The configured current version is "0.0.1".
    void offer(const std::string& version, const std::string& signature) {
        const Json manifest{
            {"version", version},
            {"notes", "- faster"},
            {"pub_date", "2026-11-20T11:21:45Z"},
            {"platforms",
             {{"linux-x86_64",
               {{"url", server_.url("/files/parvel2-1.2.0.tar.gz")}, {"signature", signature}}}}}};
        server_.answer_manifest(200, manifest.dump());
        server_.answer_package(200, test::read_file(package_));
    }

    std::string signature(const std::string& version = "1.2.0") {
        // The signed comment names the file and the version, so signing for a different version
        // yields a signature the updater must reject.
        return key_.sign(package_, test::release_comment("parvel2-1.2.0.tar.gz", version));
    }

    struct Sent {
        std::string label;
        std::string event;
        Json payload;
    };

    test::TempDir dir_;
    fs::path install_dir_ = dir_ / "opt" / "parvel2";
    fs::path package_ = dir_ / "parvel2-1.2.0.tar.gz";
    std::string program_;
    test::MinisignKey key_;
    UpdateServer server_;
    std::mutex events_mutex_;
    std::vector<Sent> events_;
};

TEST_F(UpdaterHttpTest, NoUpdateWhenTheEndpointSaysSo) {
    auto s = sessions(key_.public_key_base64());
    // 204 means no update, and so does an offer of the version already installed. Any other
    // non-200 status is an error.
    server_.answer_manifest(204);
    EXPECT_EQ(s.check("main"), Json(nullptr));
    offer("0.0.1", signature("0.0.1"));
    EXPECT_EQ(s.check("main"), Json(nullptr));
    server_.answer_manifest(503);
    EXPECT_EQ(test::error_of([&] { s.check("main"); }), "更新服务返回 HTTP 503");
}

TEST_F(UpdaterHttpTest, VerifiedUpdateIsInstalledWithProgressInOrder) {
    // Runs once with a Content-Length body and once chunked. The installed file and the events are
    // reset at the top of each pass.
    for (bool chunked : {false, true}) {
        test::write_file(install_dir_ / "parvel2", "old program");
        events_.clear();
        auto s = sessions(key_.public_key_base64());
        offer("1.2.0", signature());
        server_.answer_package(200, test::read_file(package_), chunked);

        const Json found = s.check("main");
        ASSERT_TRUE(found.is_object()) << chunked;
        EXPECT_EQ(found["version"], "1.2.0");
        const auto rid = found["rid"].get<std::uint64_t>();
        const Json answer = s.download_and_install("main", rid);

        // progressEvents reports as many events as the callback received. More than three means at
        // least two Progress events sit between Started and Finished.
        ASSERT_EQ(answer["progressEvents"], events_.size());
        ASSERT_GT(events_.size(), 3u);
        const auto size = fs::file_size(package_);
        // Started carries contentLength only when the response declared a length. The chunked pass
        // gets an empty object.
        Json started_data = chunked ? Json::object() : Json{{"contentLength", size}};
        EXPECT_EQ(events_.front().payload,
                  Json({{"rid", rid}, {"event", "Started"}, {"data", started_data}}));
        EXPECT_EQ(events_.back().payload["event"], "Finished");
        std::uint64_t received = 0;
        // Every event between the first and the last is a Progress event for "main", and their
        // chunkLength values add up to the package size.
        for (size_t i = 1; i + 1 < events_.size(); ++i) {
            EXPECT_EQ(events_[i].label, "main");
            EXPECT_EQ(events_[i].payload["event"], "Progress");
            received += events_[i].payload["data"]["chunkLength"].get<std::uint64_t>();
        }
        EXPECT_EQ(received, size);
        EXPECT_EQ(test::read_file(install_dir_ / "parvel2"), program_);
        EXPECT_EQ(test::read_file(install_dir_ / "resources" / "notes.txt"), "new");
        s.close("main", rid);
    }
}

TEST_F(UpdaterHttpTest, RefusedPackagesLeaveTheApplicationAsItWas) {
    test::MinisignKey other(dir_.path(), "other");
    struct Case {
        std::string name;
        std::function<std::string()> public_key;
        std::function<void()> serve;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a tampered byte", [&] { return key_.public_key_base64(); },
         [&] {
             offer("1.2.0", signature());
             std::string bytes = test::read_file(package_);
             // Flips one bit of the middle byte after signing, so the signature no longer matches.
             bytes[bytes.size() / 2] ^= 0x20;
             server_.answer_package(200, bytes);
         },
         "更新包签名无效: 文件签名不符"},
        {"a wrong key", [&] { return other.public_key_base64(); },
         [&] { offer("1.2.0", signature()); }, "更新包签名无效: 签名密钥与公钥不符"},
        {"a mismatched signed version", [&] { return key_.public_key_base64(); },
         [&] { offer("2.0.0", signature("1.2.0")); },
         "更新包签名无效: 签名的版本 1.2.0 与更新版本 2.0.0 不符"},
        {"a missing package", [&] { return key_.public_key_base64(); },
         [&] {
             offer("1.2.0", signature());
             server_.answer_package(404, "");
         },
         "下载更新失败: HTTP 404"},
    };
    for (const auto& c : cases) {
        auto s = sessions(c.public_key());
        c.serve();
        // check() still succeeds. Each failure happens only during download and install.
        const auto rid = s.check("main")["rid"].get<std::uint64_t>();
        EXPECT_EQ(test::error_of([&] { s.download_and_install("main", rid); }), c.message) << c.name;
        EXPECT_EQ(test::read_file(install_dir_ / "parvel2"), "old program") << c.name;
        // Besides the untouched program, no downloaded file may remain after a refusal.
        EXPECT_TRUE(fs::is_empty(dir_ / "downloads")) << c.name;
    }
}

}  // namespace
}  // namespace parvel
