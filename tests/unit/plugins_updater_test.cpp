/*
 * Tests the updater from its parts upward. It covers semantic-version parsing and ordering,
 * manifest parsing for one platform target and trusted-comment fields. It then covers the
 * Updater's check, download and install against a fake transport that serves prepared manifests
 * and a signed tar.gz package. On top of that come the UpdateSessions handle layer, which emits
 * progress per window, and the UpdaterPlugin routed by the plug-in registry under the app grants.
 * The UpdaterTest fixture builds an old install folder, a package with new contents and a signing
 * key. offer publishes a manifest and the package, and each test picks the signature, so the check
 * and signature rules can be varied one at a time.
 */
#include "plugins/updater/updater.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "config/app_config.hpp"
#include "config/grants.hpp"
#include "kit/error.hpp"
#include "shell/plugin_registry.hpp"
#include "support/command_error.hpp"
#include "support/shell_fixture.hpp"
#include "support/test_env.hpp"
#include "support/update_package.hpp"
#include "plugins/updater/folder_swap.hpp"
#include "plugins/updater/manifest.hpp"
#include "plugins/updater/minisign.hpp"
#include "plugins/updater/package_archive.hpp"
#include "plugins/updater/package_signature.hpp"
#include "plugins/updater/semver.hpp"
#include "plugins/updater/update_sessions.hpp"
#include "plugins/updater/updater_plugin.hpp"

namespace parvel {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(SemVer, OrdersByPrecedence) {
    // Each version sorts before the next.
    const char* ascending[] = {"0.0.1",
                               "0.0.2",
                               "0.1.0",
                               "0.10.0",
                               "1.0.0-alpha",
                               "1.0.0-alpha.1",
                               "1.0.0-alpha.beta",
                               "1.0.0-beta",
                               "1.0.0-beta.2",
                               "1.0.0-beta.11",
                               "1.0.0-rc.1",
                               "1.0.0",
                               "1.2.3",
                               "1.10.0",
                               "2.0.0"};
    // Each adjacent pair is compared both ways, so operator< and operator> are both exercised. For
    // example, 1.0.0-beta.2 before 1.0.0-beta.11 shows that numeric identifiers compare as
    // numbers, not as text, and 0.10.0 after 0.1.0 shows the same for the minor number.
    for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
        auto a = parse_semver(ascending[i]);
        auto b = parse_semver(ascending[i + 1]);
        ASSERT_TRUE(a && b) << ascending[i] << " " << ascending[i + 1];
        EXPECT_LT(*a, *b) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(*b, *a) << ascending[i + 1] << " > " << ascending[i];
    }
    // Build metadata plays no part in ordering, but it is kept when the version is printed again.
    EXPECT_EQ(*parse_semver("1.0.0+build.7"), *parse_semver("1.0.0"));
    EXPECT_EQ(to_string(*parse_semver("1.0.0-rc.1+b7")), "1.0.0-rc.1+b7");
}

TEST(SemVer, RefusesWhatIsNoSemanticVersion) {
    // Covers an empty text, too few or too many numbers, a prefix, leading zeros, empty
    // pre-release or build parts, an empty identifier, a trailing space and a leading sign.
    for (const char* text : {"", "1.0", "1.0.0.0", "v1.0.0", "01.0.0", "1.0.0-", "1.0.0-01",
                             "1.0.0+", "1.0.0-a..b", "a.b.c", "1.0.0 ", "-1.0.0"}) {
        EXPECT_FALSE(parse_semver(text)) << text;
    }
}

TEST(UpdateManifest, ReadsThePackageOfThisPlatform) {
    const auto m = parse_update_manifest(R"({
        "version": "1.2.0", "notes": "- faster", "pub_date": "2026-11-20T11:21:45Z",
        "platforms": {
            "windows-x86_64": {"url": "http://h/w.zip", "signature": "U0lH"},
            "linux-x86_64": {"url": "http://h/l.tar.gz", "signature": "c2ln"}}})",
                                         "linux-x86_64");
    // Only the entry for the requested target is read; the other platform's url and signature are
    // ignored.
    EXPECT_EQ(m.version_text, "1.2.0");
    EXPECT_EQ(m.notes, "- faster");
    EXPECT_EQ(m.pub_date, "2026-11-20T11:21:45Z");
    EXPECT_EQ(m.url, "http://h/l.tar.gz");
    EXPECT_EQ(m.signature, "c2ln");

    // notes and pub_date are optional and come back empty when the manifest leaves them out.
    const auto bare = parse_update_manifest(
        R"({"version": "1.2.0", "platforms": {"linux-x86_64": {"url": "u", "signature": "s"}}})",
        "linux-x86_64");
    EXPECT_EQ(bare.notes, std::nullopt);
    EXPECT_EQ(bare.pub_date, std::nullopt);
}

TEST(UpdateManifest, RefusesIncompleteManifests) {
    struct Case {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"not json", "更新清单无效: 不是 JSON 对象"},
        {R"({"platforms": {}})", "更新清单无效: 缺少 version"},
        {R"({"version": "1.2", "platforms": {}})", "更新清单无效: 版本号无效: 1.2"},
        {R"({"version": "1.2.0"})", "更新清单无效: 缺少 platforms"},
        {R"({"version": "1.2.0", "platforms": {"windows-x86_64": {}}})",
         "更新清单无效: 没有适用于 linux-x86_64 的更新包"},
        {R"({"version": "1.2.0", "platforms": {"linux-x86_64": {"signature": "s"}}})",
         "更新清单无效: 缺少 url"},
        {R"({"version": "1.2.0", "platforms": {"linux-x86_64": {"url": "u", "signature": ""}}})",
         "更新清单无效: 缺少 signature"},
    };
    // Each body fails at a different check, so the expected text shows which step refused it. An
    // empty signature is refused like a missing one.
    for (const auto& c : cases) {
        EXPECT_EQ(test::error_of([&] { parse_update_manifest(c.body, "linux-x86_64"); }), c.message)
            << c.body;
    }
}

TEST(TrustedComment, FieldsByName) {
    const std::string comment = "timestamp:17\tfile:p.tar.gz\tversion:1.2.0";
    // Fields are tab-separated name:value pairs, and a name must match whole: "vers" finds
    // nothing.
    EXPECT_EQ(trusted_comment_field(comment, "version"), "1.2.0");
    EXPECT_EQ(trusted_comment_field(comment, "timestamp"), "17");
    EXPECT_EQ(trusted_comment_field(comment, "vers"), std::nullopt);
    // A "version:" that only appears inside another field's value is not taken as the version
    // field.
    EXPECT_EQ(trusted_comment_field("timestamp:17\tfile:version:9.9.9", "version"), std::nullopt);
}

// A network that serves prepared answers.
class FakeTransport final : public UpdateTransport {
  public:
    // Manifest answers keyed by request url. A url with no entry fails like a refused connection,
    // with the url in the message.
    std::map<std::string, ManifestAnswer> manifests;
    // Status and body of each package, keyed by url.
    std::map<std::string, std::pair<long, std::string>> packages;
    // The body is delivered in pieces of this many bytes, which sets how many data callbacks the
    // receiver sees. For example, a 700-byte body arrives as 300, 300 and 100.
    size_t chunk = 300;
    // When false, on_head gets no length, as with a server that does not announce the size.
    bool announce_length = true;
    // Every url asked for, manifests and packages alike, in request order, so tests can tell what
    // was fetched and what was skipped.
    std::vector<std::string> requested;

    ManifestAnswer fetch_manifest(const std::string& url) override {
        requested.push_back(url);
        auto it = manifests.find(url);
        if (it == manifests.end()) fail("请求更新服务失败: " + url + ": Connection Failed");
        return it->second;
    }

    void download_package(const std::string& url, const PackageReceiver& receiver) override {
        requested.push_back(url);
        auto it = packages.find(url);
        if (it == packages.end()) fail("下载更新失败: " + url + ": Connection Failed");
        const auto& [status, body] = it->second;
        // The receiver can stop the transfer by returning false from on_head, for example on a bad
        // status, or from any on_data. After that, nothing more is delivered.
        if (!receiver.on_head(status, announce_length ? std::optional(body.size()) : std::nullopt))
            return;
        for (size_t at = 0; at < body.size(); at += chunk) {
            const auto piece = std::string_view(body).substr(at, chunk);
            if (!receiver.on_data(
                    {reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()}))
                return;
        }
    }
};

constexpr const char* kEndpoint = "http://updates.test:8000/api/app/version";
constexpr const char* kPackageUrl = "http://updates.test:8000/files/parvel2-1.2.0.tar.gz";

class UpdaterTest : public ::testing::Test {
  protected:
    // Lays out an old install, with a program and a bundled ffmpeg, then writes a package holding
    // new versions of both plus a notes file.
    UpdaterTest() : key_(dir_.path(), "release") {
        test::write_file(install_dir_ / "parvel2", "old program");
        test::write_file(install_dir_ / "resources" / "ffmpeg" / "ffmpeg", "old ffmpeg");
        write_package(package_, "new program");
    }

    // Each entry gives the tar path, its contents, the tar type flag ('5' for a directory, '0' for
    // a regular file) and its mode. notes.txt is not executable, so install's handling of modes
    // can be checked.
    void write_package(const fs::path& path, const std::string& program) {
        test::write_tar_gz(path, {{"./", "", '5', 0755},
                                  {"./parvel2", program, '0', 0755},
                                  {"./resources/", "", '5', 0755},
                                  {"./resources/ffmpeg/ffmpeg", "new ffmpeg", '0', 0755},
                                  {"./resources/notes.txt", "notes", '0', 0644}});
    }

    // In order: the endpoint list, the fixture key's public key, plain HTTP allowed, running
    // version 0.0.1, the target, the install folder and the download folder.
    UpdaterConfig config() const {
        return {{kEndpoint},  key_.public_key_base64(), true, "0.0.1", "linux-x86_64",
                install_dir_, dir_ / "downloads"};
    }

    // Serves a manifest offering `version` with the package and its signature.
    void offer(const std::string& version, const std::string& signature) {
        const Json manifest{
            {"version", version},
            {"notes", "- faster"},
            {"pub_date", "2026-11-20T11:21:45Z"},
            {"platforms", {{"linux-x86_64", {{"url", kPackageUrl}, {"signature", signature}}}}}};
        // Overwrites any earlier offer, so the cases of one test can call offer again and again.
        transport_->manifests[kEndpoint] = {200, manifest.dump()};
        transport_->packages[kPackageUrl] = {200, test::read_file(package_)};
    }

    // Signs the fixture package with a trusted comment that names the file and a version. The
    // version may differ from the package's own so the mismatch check can be hit, and legacy asks
    // for the key's legacy signature form.
    std::string release_signature(const std::string& version = "1.2.0", bool legacy = false) {
        return key_.sign(package_, test::release_comment("parvel2-1.2.0.tar.gz", version), legacy);
    }

    // Builds a fresh Updater on each call. All of them share the one transport, so what it records
    // carries across them.
    Updater updater() const { return Updater(config(), transport_); }

    test::TempDir dir_;
    fs::path install_dir_ = dir_ / "opt" / "parvel2";
    fs::path package_ = dir_ / "parvel2-1.2.0.tar.gz";
    test::MinisignKey key_;
    std::shared_ptr<FakeTransport> transport_ = std::make_shared<FakeTransport>();
};

TEST_F(UpdaterTest, CheckAnswersOnlyNewerVersions) {
    struct Case {
        long status;
        std::string version;
        bool offered;
    };
    // A 204 offers nothing. Versions equal to or below the running 0.0.1, including its own
    // pre-release, are not newer. 0.0.2-beta.1 is newer because the patch number outranks the
    // pre-release tag.
    const Case cases[] = {
        {204, "", false},      {200, "0.0.1", false},       {200, "0.0.1-rc.1", false},
        {200, "0.0.0", false}, {200, "0.0.2-beta.1", true}, {200, "1.2.0", true},
    };
    for (const auto& c : cases) {
        offer(c.version, "c2ln");
        // offer runs first so the package is served; for the 204 case the manifest is then
        // replaced by an empty answer.
        if (c.status == 204) transport_->manifests[kEndpoint] = {204, ""};
        auto update = updater().check();
        EXPECT_EQ(update.has_value(), c.offered) << c.version;
        if (update) {
            EXPECT_EQ(update->manifest.version_text, c.version);
            EXPECT_EQ(update->manifest.notes, "- faster");
            EXPECT_EQ(update->current_version, "0.0.1");
        }
    }
}

TEST_F(UpdaterTest, CheckFailuresNameTheCause) {
    transport_->manifests[kEndpoint] = {500, "oops"};
    // A non-200 status, a failed connection and a manifest without a version each surface with
    // their own message.
    EXPECT_EQ(test::error_of([&] { updater().check(); }), "更新服务返回 HTTP 500");

    transport_->manifests.clear();
    EXPECT_EQ(test::error_of([&] { updater().check(); }),
              std::string("请求更新服务失败: ") + kEndpoint + ": Connection Failed");

    transport_->manifests[kEndpoint] = {200, "{}"};
    EXPECT_EQ(test::error_of([&] { updater().check(); }), "更新清单无效: 缺少 version");
}

TEST_F(UpdaterTest, LaterEndpointsAnswerWhenEarlierOnesFail) {
    auto cfg = config();
    cfg.endpoints = {"http://down.test/version", kEndpoint};
    offer("1.2.0", "c2ln");
    EXPECT_TRUE(Updater(cfg, transport_).check());
    // The first endpoint has no manifest, so it fails like a refused connection. check then moves
    // on, and both urls were requested, in list order.
    EXPECT_EQ(transport_->requested,
              (std::vector<std::string>{"http://down.test/version", kEndpoint}));
}

TEST_F(UpdaterTest, PlainHttpOnlyWhenAllowed) {
    auto cfg = config();
    cfg.allow_insecure_transport = false;
    offer("1.2.0", "c2ln");
    EXPECT_EQ(test::error_of([&] { Updater(cfg, transport_).check(); }), "更新地址必须使用 HTTPS");
    // The scheme is refused before any request goes out.
    EXPECT_TRUE(transport_->requested.empty());
}

// Renders events for failure messages, for example "started(700) 300 300 100 finished". An unknown
// length prints as "?".
std::string progress_text(const std::vector<DownloadEvent>& events) {
    std::string out;
    for (const auto& e : events) {
        if (!out.empty()) out += " ";
        switch (e.kind) {
            case DownloadEvent::Kind::Started:
                out +=
                    "started(" + (e.content_length ? std::to_string(*e.content_length) : "?") + ")";
                break;
            case DownloadEvent::Kind::Progress:
                out += std::to_string(e.chunk_length);
                break;
            case DownloadEvent::Kind::Finished:
                out += "finished";
                break;
        }
    }
    return out;
}

TEST_F(UpdaterTest, DownloadReportsProgressAndKeepsTheVerifiedPackage) {
    // A package larger than a progress step, so that progress comes in several events.
    std::string program(500 * 1024, '\0');
    std::uint32_t noise = 1;  // incompressible, so the package stays large
    // Each step multiplies the state and adds a constant, and the top byte of the state becomes
    // the next character.
    for (char& c : program) c = static_cast<char>((noise = noise * 1664525 + 1013904223) >> 24);
    write_package(package_, program);
    offer("1.2.0", release_signature());
    const std::string bytes = test::read_file(package_);
    // The ~500 KiB package arrives in many 16 KiB callbacks. Progress events may group them, so
    // the test checks only that there are several events and that their chunk lengths add up to
    // the package size.
    transport_->chunk = 16 * 1024;

    auto u = updater();
    auto update = u.check();
    ASSERT_TRUE(update);
    std::vector<DownloadEvent> events;
    auto package = u.download(*update, [&](const DownloadEvent& e) { events.push_back(e); });

    ASSERT_GT(events.size(), 4u) << progress_text(events);
    EXPECT_EQ(events.front().kind, DownloadEvent::Kind::Started);
    // Started carries the length the transport announced in on_head.
    EXPECT_EQ(events.front().content_length, bytes.size());
    EXPECT_EQ(events.back().kind, DownloadEvent::Kind::Finished);
    std::uint64_t received = 0;
    // Every event between the first and the last must be a Progress event.
    for (size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, DownloadEvent::Kind::Progress) << progress_text(events);
        received += events[i].chunk_length;
    }
    EXPECT_EQ(received, bytes.size());
    // The kept file is byte for byte what the transport served.
    EXPECT_EQ(test::read_file(package.path()), bytes);
}

TEST_F(UpdaterTest, DownloadOfUnknownSizeStillAddsUp) {
    offer("1.2.0", release_signature());
    transport_->announce_length = false;
    auto u = updater();
    std::vector<DownloadEvent> events;
    u.download(*u.check(), [&](const DownloadEvent& e) { events.push_back(e); });
    const auto size = std::to_string(fs::file_size(package_));
    // The whole small package shows up as a single progress event of its full size, even though
    // the transport sends it in 300-byte pieces. Started carries no length.
    EXPECT_EQ(progress_text(events), "started(?) " + size + " finished");
}

TEST_F(UpdaterTest, LegacySignaturesVerifyToo) {
    offer("1.2.0", release_signature("1.2.0", true));
    auto u = updater();
    EXPECT_NO_THROW(u.download(*u.check(), [](const DownloadEvent&) {}));
}

TEST_F(UpdaterTest, RefusedPackagesAreNotKept) {
    test::MinisignKey other(dir_.path(), "other");
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"tampered byte",
         [&] {
             offer("1.2.0", release_signature());
             // Flips one bit of the served bytes after signing, so the file signature no longer
             // matches.
             transport_->packages[kPackageUrl].second[100] ^= 0x01;
         },
         "更新包签名无效: 文件签名不符"},
        {"signed with another key",
         [&] { offer("1.2.0", other.sign(package_, test::release_comment("p", "1.2.0"))); },
         "更新包签名无效: 签名密钥与公钥不符"},
        {"older package offered under a newer version",
         [&] { offer("9.0.0", release_signature("1.2.0")); },
         "更新包签名无效: 签名的版本 1.2.0 与更新版本 9.0.0 不符"},
        {"signature without a version",
         [&] { offer("1.2.0", key_.sign(package_, "timestamp:1790000000\tfile:p")); },
         "更新包签名无效: 可信注释未写明版本"},
        {"trusted comment edited after signing",
         [&] {
             // Rewrites the version inside the decoded signature text; "version:1.2.0" is 13
             // characters. The file signature still holds, but the trusted comment's own signature
             // no longer matches it.
             const std::string sig = *base64_decode(release_signature("1.2.0"));
             std::string edited = sig;
             edited.replace(edited.find("version:1.2.0"), 13, "version:9.0.0");
             offer("9.0.0", test::base64_encode(edited));
         },
         "更新包签名无效: 可信注释签名不符"},
        {"signature damaged",
         [&] { offer("1.2.0", test::base64_encode("untrusted comment: x\nRUQ=\n")); },
         "更新包签名无效: 签名格式错误"},
        {"package missing",
         [&] {
             offer("1.2.0", release_signature());
             transport_->packages[kPackageUrl] = {404, "not here"};
         },
         "下载更新失败: HTTP 404"},
    };
    for (const auto& c : cases) {
        c.arrange();
        auto u = updater();
        auto update = u.check();
        ASSERT_TRUE(update) << c.name;
        EXPECT_EQ(test::error_of([&] { u.download(*update, [](const DownloadEvent&) {}); }), c.message)
            << c.name;
        // Whichever step refuses the package, the download folder is left empty.
        EXPECT_TRUE(fs::is_empty(dir_ / "downloads")) << c.name;
    }
}

TEST_F(UpdaterTest, SignedVersionMustBeNewerThanTheRunningOne) {
    // The manifest is not signed: a check can be made to offer anything. The signature decides.
    offer("1.2.0", release_signature("0.0.1"));
    // Builds the offer by hand and bypasses check, which would refuse 0.0.1 as not newer.
    AvailableUpdate update{
        parse_update_manifest(transport_->manifests[kEndpoint].body, "linux-x86_64"), "0.0.1"};
    // Sets the manifest version to match the signed 0.0.1, so only the rule against the running
    // version can fail.
    update.manifest.version = *parse_semver("0.0.1");
    EXPECT_EQ(test::error_of([&] { updater().download(update, [](const DownloadEvent&) {}); }),
              "更新包签名无效: 签名的版本 0.0.1 不比当前版本 0.0.1 新");
}

TEST_F(UpdaterTest, InstallReplacesTheApplicationFolder) {
    offer("1.2.0", release_signature());
    auto u = updater();
    auto package = u.download(*u.check(), [](const DownloadEvent&) {});
    u.install(package);

    EXPECT_EQ(test::read_file(install_dir_ / "parvel2"), "new program");
    EXPECT_EQ(test::read_file(install_dir_ / "resources" / "ffmpeg" / "ffmpeg"), "new ffmpeg");
    // Modes come from the archive: the program keeps its execute bit, and notes.txt gets none.
    EXPECT_EQ(fs::status(install_dir_ / "parvel2").permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);
    EXPECT_EQ(
        fs::status(install_dir_ / "resources" / "notes.txt").permissions() & fs::perms::owner_exec,
        fs::perms::none);
    // Nothing is left beside the application folder.
    std::vector<std::string> siblings;
    // No staging or backup folder remains beside the install after a successful swap.
    for (const auto& e : fs::directory_iterator(install_dir_.parent_path())) {
        siblings.push_back(e.path().filename().string());
    }
    EXPECT_EQ(siblings, std::vector<std::string>{"parvel2"});
}

TEST_F(UpdaterTest, FailedInstallLeavesTheOldFolder) {
    offer("1.2.0", release_signature());
    auto u = updater();
    auto package = u.download(*u.check(), [](const DownloadEvent&) {});
    // Unpacks into a staging folder by hand, so the swap can be driven directly with a rename that
    // fails.
    const fs::path staging = dir_ / "opt" / "parvel2.new-test";
    fs::create_directory(staging);
    unpack_package(package.path(), staging);

    int renames = 0;
    // The swap renames the current folder aside, then moves staging in. When the second rename
    // fails, it renames the aside folder back, so three calls are made in all.
    const FolderRename second_rename_fails = [&](const fs::path& from, const fs::path& to) {
        if (++renames == 2)
            throw fs::filesystem_error("rename", from, to,
                                       std::make_error_code(std::errc::io_error));
        fs::rename(from, to);
    };
    // After the failure the old folder is back in place and the staging folder is still there.
    EXPECT_THAT(test::error_of([&] { swap_in_folder(staging, install_dir_, second_rename_fails); }),
                HasSubstr("替换应用目录失败: "));
    EXPECT_EQ(test::read_file(install_dir_ / "parvel2"), "old program");
    EXPECT_TRUE(fs::exists(staging));
    EXPECT_EQ(renames, 3);  // aside, in (failed), back
}

class UpdateSessionsTest : public UpdaterTest {
  protected:
    // The sessions share the fixture's transport. Their sender callback records each event with
    // its window label instead of delivering it.
    UpdateSessions sessions_{
        std::make_shared<Updater>(config(), transport_),
        [this](const std::string& label, std::string_view event, const Json& payload) {
            sent_.push_back({label, std::string(event), payload});
        }};
    struct Sent {
        std::string label;
        std::string event;
        Json payload;
    };
    std::vector<Sent> sent_;
};

TEST_F(UpdateSessionsTest, CheckDownloadAndInstallThroughAHandle) {
    offer("1.2.0", release_signature());
    // check answers the update's details plus a rid naming the new session of window main.
    const Json found = sessions_.check("main");
    ASSERT_TRUE(found.is_object());
    const auto rid = found["rid"].get<std::uint64_t>();
    EXPECT_EQ(found, Json({{"version", "1.2.0"},
                           {"currentVersion", "0.0.1"},
                           {"body", "- faster"},
                           {"date", "2026-11-20T11:21:45Z"},
                           {"rid", rid}}));

    const Json answer = sessions_.download_and_install("main", rid);
    // progressEvents equals the number of events recorded by the sender.
    EXPECT_EQ(answer["progressEvents"], sent_.size());
    ASSERT_GE(sent_.size(), 3u);
    const auto size = fs::file_size(package_);
    // The first payload is Started, with the package length as contentLength; the last is
    // Finished, with empty data.
    EXPECT_EQ(sent_.front().payload,
              Json({{"rid", rid}, {"event", "Started"}, {"data", {{"contentLength", size}}}}));
    EXPECT_EQ(sent_.back().payload,
              Json({{"rid", rid}, {"event", "Finished"}, {"data", Json::object()}}));
    std::uint64_t received = 0;
    for (const auto& s : sent_) {
        EXPECT_EQ(s.label, "main");
        EXPECT_EQ(s.event, "updater://progress");
        if (s.payload["event"] == "Progress")
            received += s.payload["data"]["chunkLength"].get<std::uint64_t>();
    }
    EXPECT_EQ(received, size);
    EXPECT_EQ(test::read_file(install_dir_ / "parvel2"), "new program");

    // The package went with the install; the handle stays until closed.
    EXPECT_EQ(test::error_of([&] { sessions_.install("main", rid); }), "更新尚未下载");
    sessions_.close("main", rid);
    EXPECT_EQ(test::error_of([&] { sessions_.close("main", rid); }),
              "未知的更新句柄: " + std::to_string(rid));
}

TEST_F(UpdateSessionsTest, NoUpdateGivesNoHandleAndHandlesStayWithTheirWindow) {
    transport_->manifests[kEndpoint] = {204, ""};
    // With no update, check answers null and opens no session.
    EXPECT_EQ(sessions_.check("main"), Json(nullptr));

    offer("1.2.0", release_signature());
    const auto rid = sessions_.check("main")["rid"].get<std::uint64_t>();
    const std::string unknown = "未知的更新句柄: " + std::to_string(rid);
    // Another window's rid is unknown there, with the same message as a rid that was never issued.
    EXPECT_EQ(test::error_of([&] { sessions_.download("wf-wf-1", rid); }), unknown);
    // install before download is refused and leaves the session open, since download works on it
    // afterwards in the other window.
    EXPECT_EQ(test::error_of([&] { sessions_.install("main", rid); }), "更新尚未下载");
    // release_window drops the window's sessions, so the rid becomes unknown even in main.
    sessions_.release_window("main");
    EXPECT_EQ(test::error_of([&] { sessions_.download("main", rid); }), unknown);
}

TEST(UpdaterSettings, TheCompiledInSettingsMakeAWorkingConfiguration) {
    const UpdaterConfig c =
        updater_config_from(config::updater_settings(), "0.0.1", "/opt/p", "/tmp");
    ASSERT_EQ(c.endpoints.size(), 1u);
    EXPECT_TRUE(c.endpoints[0].ends_with(":8000/api/app/version")) << c.endpoints[0];
    EXPECT_TRUE(c.allow_insecure_transport);
    // Checks the key's length and that it parses as a minisign public key.
    EXPECT_EQ(c.public_key.size(), 152u);
    EXPECT_TRUE(parse_minisign_public_key(c.public_key));
    EXPECT_EQ(c.target, "linux-x86_64");

    // An empty settings object gives no endpoints and refuses plain HTTP.
    const UpdaterConfig bare = updater_config_from(Json::object(), "0.0.1", "/opt/p", "/tmp");
    EXPECT_TRUE(bare.endpoints.empty());
    EXPECT_FALSE(bare.allow_insecure_transport);
}

// The plug-in as the shell runs it: routed by the plug-in registry under the shipped grants.
class UpdaterPluginTest : public UpdaterTest {
  protected:
    UpdaterPluginTest() {
        plugins_.add(
            std::make_unique<UpdaterPlugin>(std::make_shared<Updater>(config(), transport_)));
    }

    // Routes one updater command through the registry under the shipped app grants and keeps the
    // answer the responder was given. The test relies on the responder having run by the time
    // invoke returns.
    Answer call(std::string command, std::string json, std::string label = "main") {
        Answer answer;
        Invoke invoke{"plugin:updater|" + command, Args::from_json(std::move(json)),
                      std::move(label), Responder([&](Answer a) { answer = std::move(a); }),
                      &shell_.shell};
        plugins_.invoke(config::app_grants(), std::move(invoke));
        return answer;
    }

    test::ShellFixture shell_;
    PluginRegistry plugins_;
};

TEST_F(UpdaterPluginTest, OnlyTheApplicationPagesMayUpdate) {
    offer("1.2.0", release_signature());
    for (const char* label : {"login-window", "fullscreen-window"}) {
        // These windows lack the updater grant, so the registry refuses the command before the
        // plug-in runs.
        EXPECT_EQ(call("check", "{}", label).text,
                  std::string("updater.check not allowed on window ") + label);
    }
    // No request was made, so the refusal came before any network work.
    EXPECT_TRUE(transport_->requested.empty());
}

TEST_F(UpdaterPluginTest, PageFlowFromCheckToClose) {
    offer("1.2.0", release_signature());
    const Answer found = call("check", "{}", "wf-wf-1");
    ASSERT_EQ(found.kind, Answer::Kind::Json) << found.text;
    // The rid arrives in JSON text and is sent back as a number in the argument JSON of later
    // calls.
    const std::string rid = std::to_string(Json::parse(found.text)["rid"].get<std::uint64_t>());

    const Answer installed = call("download_and_install", R"({"rid": )" + rid + "}", "wf-wf-1");
    ASSERT_EQ(installed.kind, Answer::Kind::Json) << installed.text;
    const auto events = shell_.shell.events();
    // Every progress event went to the calling window, and the answer counts them.
    EXPECT_EQ(Json::parse(installed.text)["progressEvents"], events.size());
    for (const auto& e : events) {
        EXPECT_EQ(e.target, "wf-wf-1");
        EXPECT_EQ(e.name, "updater://progress");
    }
    EXPECT_EQ(test::read_file(install_dir_ / "parvel2"), "new program");

    // close answers JSON null; after it the rid is unknown even to its own window.
    EXPECT_EQ(call("close", R"({"rid": )" + rid + "}", "wf-wf-1").text, "null");
    EXPECT_EQ(call("install", R"({"rid": )" + rid + "}", "wf-wf-1").text, "未知的更新句柄: " + rid);
}

class PackageArchiveTest : public ::testing::Test {
  protected:
    // Writes the entries as p.tar.gz, unpacks them into a fresh out folder and returns the error
    // text, or kNoError on success.
    std::string unpack(const std::vector<test::TarEntry>& entries) {
        test::write_tar_gz(dir_ / "p.tar.gz", entries);
        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        return test::error_of([&] { unpack_package(dir_ / "p.tar.gz", dir_ / "out"); });
    }
    test::TempDir dir_;
};

TEST_F(PackageArchiveTest, LongNamesInEitherForm) {
    // The path is 130 characters long. It is written through a long-name record of each form, 'L'
    // and 'x', and both must unpack to the full nested path.
    const std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e') + "/file.txt";
    for (char form : {'L', 'x'}) {
        test::TarEntry entry{deep, "long", '0', 0644};
        entry.long_name_as = form;
        EXPECT_EQ(unpack({entry}), test::kNoError) << form;
        EXPECT_EQ(test::read_file(dir_ / "out" / deep), "long") << form;
    }
}

TEST_F(PackageArchiveTest, RefusesEntriesThatCouldEscapeOrSurprise) {
    struct Case {
        std::vector<test::TarEntry> entries;
        std::string message;
    };
    // Parent-folder escapes, absolute paths, symbolic and hard links, a repeated path and an
    // archive with only directories are each refused with their own message.
    const std::vector<Case> cases = {
        {{{"../evil", "x"}}, "解压更新包失败: 包内路径不安全: ../evil"},
        {{{"a/../../evil", "x"}}, "解压更新包失败: 包内路径不安全: a/../../evil"},
        {{{"/etc/evil", "x"}}, "解压更新包失败: 包内路径不安全: /etc/evil"},
        {{{"link", "", '2', 0777, "/etc/passwd"}}, "解压更新包失败: 包内条目类型不支持: link"},
        {{{"hard", "", '1', 0644, "other"}}, "解压更新包失败: 包内条目类型不支持: hard"},
        {{{"twice", "a"}, {"twice", "b"}}, "解压更新包失败: 包内路径不安全: twice"},
        {{{"dir/", "", '5', 0755}}, "解压更新包失败: 包内没有文件"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unpack(c.entries), c.message) << c.message;
        // No case may leave a file outside the out folder.
        EXPECT_FALSE(fs::exists(dir_ / "evil"));
    }
}

TEST_F(PackageArchiveTest, RefusesATruncatedArchive) {
    // Cut in the middle of the file's data (a plain tar reads like a compressed one).
    const std::string tar = test::tar_bytes({{"big", std::string(5000, 'b')}});
    // Keeps one 512-byte header plus 2048 of the 5000 data bytes, so the file ends inside the
    // entry's data.
    test::write_file(dir_ / "cut.tar", tar.substr(0, 512 + 2048));
    fs::create_directory(dir_ / "out");
    EXPECT_EQ(test::error_of([&] { unpack_package(dir_ / "cut.tar", dir_ / "out"); }),
              "解压更新包失败: 包不完整");
}

}  // namespace
}  // namespace parvel
