#include <gtest/gtest.h>

#include <string>

#include "config/asset_builder.hpp"
#include "shell/asset_resolver.hpp"

namespace parvel {
namespace {

using config::Bytes;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A small site, built with the same builder as the application's table.
struct Site {
    config::BuiltAssetTable built;
    std::vector<config::AssetSlot> slots;
    config::EmbeddedAssetTable table;

    explicit Site(std::vector<config::SourceFile> files)
        : built(config::build_asset_table(std::move(files), 5)),
          slots(built.slots()),
          table(config::AssetTableData{slots, built.seeds, {}}) {}
};

std::vector<config::SourceFile> site_files() {
    return {
        {"/index.html", bytes_of("<html>page</html>")},
        {"/assets/main-Cyfw9zsQ.css", bytes_of("body{margin:0}")},
        {"/assets/app-1.js", bytes_of("export const a = 1;")},
        {"/about.html", bytes_of("about")},
        {"/docs/index.html", bytes_of("docs")},
        {"/a b.txt", bytes_of("spaced")},
        {"/empty.txt", {}},
        {"/copy-of-css.css", bytes_of("body{margin:0}")},
    };
}

TEST(AssetTable, EveryKeyIsFoundAndOthersAreNot) {
    std::vector<config::SourceFile> files;
    for (int i = 0; i < 300; ++i) files.push_back({"/f/" + std::to_string(i) + ".js", bytes_of(std::to_string(i))});
    Site site(files);
    for (int i = 0; i < 300; ++i) {
        auto body = site.table.get("/f/" + std::to_string(i) + ".js");
        ASSERT_TRUE(body) << i;
        EXPECT_EQ(text_of(*body), std::to_string(i));
    }
    EXPECT_FALSE(site.table.get("/f/300.js"));
    EXPECT_FALSE(site.table.get("/F/1.js"));
    EXPECT_FALSE(site.table.get(""));
}

TEST(AssetTable, EmptyTableFindsNothing) {
    Site site({});
    EXPECT_FALSE(site.table.get("/index.html"));
    EXPECT_FALSE(resolve_asset(site.table, "app://localhost/"));
}

TEST(AssetTable, EmptyFileAndSharedStreams) {
    Site site(site_files());
    auto empty = site.table.get("/empty.txt");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    const auto* css = site.table.find("/assets/main-Cyfw9zsQ.css");
    const auto* copy = site.table.find("/copy-of-css.css");
    ASSERT_TRUE(css && copy);
    EXPECT_EQ(css->data.data(), copy->data.data());
    EXPECT_EQ(site.table.entries().size(), 8u);
}

TEST(AssetTable, CorruptOrTruncatedStreamGivesNothing) {
    Site site(site_files());
    const auto* about = site.table.find("/about.html");
    ASSERT_TRUE(about);
    const size_t at = static_cast<size_t>(about->data.data() - site.built.blob.data());
    // Truncated: the same stream without its last byte.
    EXPECT_FALSE(config::brotli_decode(about->data.first(about->data.size() - 1)));
    // Corrupt: garbage in place of the stream; a request for it falls back to the page.
    for (size_t i = 0; i < about->data.size(); ++i) site.built.blob[at + i] = 0xFF;
    EXPECT_FALSE(site.table.get("/about.html"));
    auto served = resolve_asset(site.table, "app://localhost/about.html");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->key, "/index.html");
}

TEST(AssetResolver, ResolutionRules) {
    Site site(site_files());
    struct Case {
        const char* address;
        const char* key;
    };
    const Case cases[] = {
        {"app://localhost", "/index.html"},
        {"app://localhost/", "/index.html"},
        {"app://localhost/index.html?wf=wf-123", "/index.html"},
        {"app://localhost/assets/main-Cyfw9zsQ.css?v=3", "/assets/main-Cyfw9zsQ.css"},
        {"app://localhost/assets/app-1.js#frag", "/assets/app-1.js"},
        {"app://localhost/about", "/about.html"},
        {"app://localhost/about/", "/about.html"},
        {"app://localhost/docs", "/docs/index.html"},
        {"app://localhost/docs/", "/docs/index.html"},
        {"app://localhost/a%20b.txt", "/a b.txt"},
        {"app://localhost/missing/route", "/index.html"},
        {"app://localhost/ABOUT.HTML", "/index.html"},
        {"app://localhost/Assets/main-Cyfw9zsQ.css", "/index.html"},
        {"/about", "/about.html"},
    };
    for (const auto& c : cases) {
        auto served = resolve_asset(site.table, c.address);
        ASSERT_TRUE(served) << c.address;
        EXPECT_EQ(served->key, c.key) << c.address;
    }
    EXPECT_EQ(text_of(resolve_asset(site.table, "app://localhost/docs")->body), "docs");
}

TEST(AssetResolver, OnlyTheModelSandboxCarriesItsOwnPolicy) {
    auto files = site_files();
    files.push_back({"/model-sandbox.js", bytes_of("self.onmessage = null;")});
    Site site(files);
    for (const char* address : {"app://localhost/model-sandbox.js", "app://localhost/model-sandbox.js?run=2"}) {
        auto served = resolve_asset(site.table, address);
        ASSERT_TRUE(served) << address;
        EXPECT_EQ(served->key, "/model-sandbox.js");
        EXPECT_EQ(served->content_security_policy, "default-src 'none'; script-src 'wasm-unsafe-eval'") << address;
    }
    // Pages and other scripts, and the page served in place of a missing file, get none.
    for (const char* address : {"app://localhost/", "app://localhost/assets/app-1.js", "app://localhost/model-sandbox"}) {
        auto served = resolve_asset(site.table, address);
        ASSERT_TRUE(served) << address;
        EXPECT_TRUE(served->content_security_policy.empty()) << address;
    }
}

TEST(AssetResolver, ContentTypes) {
    EXPECT_EQ(content_type_for("/index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(content_type_for("/assets/x-1.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(content_type_for("/assets/x.CSS"), "text/css; charset=utf-8");
    EXPECT_EQ(content_type_for("/app-icon.png"), "image/png");
    EXPECT_EQ(content_type_for("/a/b.jpg"), "image/jpeg");
    EXPECT_EQ(content_type_for("/logo.svg"), "image/svg+xml");
    EXPECT_EQ(content_type_for("/f.woff2"), "font/woff2");
    EXPECT_EQ(content_type_for("/s.wav"), "audio/wav");
    EXPECT_EQ(content_type_for("/v1.0/README"), "application/octet-stream");
}

TEST(AssetBuilder, InlineScriptHashes) {
    const auto hashes = config::inline_script_hashes(
        "<head><script>var a=1;</script><script type=\"module\" src=\"/x.js\"></script></head>");
    ASSERT_EQ(hashes.size(), 1u);
    EXPECT_EQ(hashes[0].size(), 53u);
    EXPECT_TRUE(hashes[0].starts_with("'sha256-"));
}

}  // namespace
}  // namespace parvel
