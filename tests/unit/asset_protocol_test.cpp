/*
 * Tests the asset address scheme end to end, from turning an address into a path, through choosing
 * a byte range and a content type, to the full answer for a request against a scratch data folder.
 * Each reply carries an open file plus an offset and a length rather than a body. So the helpers
 * rebuild addresses byte by byte as a page would, find headers by exact name, and read the served
 * span back from the reply's descriptor. The fixture fills the folder with links and secret files,
 * so the status tests can check which resolved paths count as inside the workflows.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "asset_protocol/asset_protocol.hpp"
#include "support/test_env.hpp"

namespace parvel::asset {
namespace {
namespace fs = std::filesystem;

// Works on the raw bytes of the path, so a multibyte UTF-8 character becomes one escape per byte,
// as in the %E8%A7... case below; "/data/a b.mp4" gives the lead followed by
// "%2Fdata%2Fa%20b.mp4".
std::string address_of(const fs::path& path) {
    // As the page builds it: encodeURIComponent of the whole absolute path.
    std::string out(kAddressLead);
    for (unsigned char c : path.string()) {
        // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
        if (std::isalnum(c) || std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            // Four bytes fit '%', two uppercase hex digits and the NUL, so a space (0x20) becomes
            // "%20".
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// Returns the first header whose name matches exactly, with case mattering, so the names below
// must be spelled as the reply spells them; a missing header gives nullopt, which EXPECT_FALSE
// relies on.
std::optional<std::string> header(const AssetReply& reply, std::string_view name) {
    for (const auto& [n, v] : reply.headers) {
        if (n == name) return v;
    }
    return std::nullopt;
}

// pread reads at the reply's offset without moving the descriptor's position; for "bytes=500-599"
// that is offset 500 and length 100. A short read fails the expectation, but the string keeps its
// trailing NULs and is still returned.
std::string served_bytes(const AssetReply& reply) {
    std::string bytes(reply.length, '\0');
    const ssize_t got = ::pread(reply.file->fd(), bytes.data(), bytes.size(), static_cast<off_t>(reply.offset));
    EXPECT_EQ(got, static_cast<ssize_t>(reply.length));
    return bytes;
}

TEST(AssetAddress, PathOfAddress) {
    // Taken together, the cases show the following rules. Only the asset scheme on localhost is
    // accepted. What follows the lead is percent-decoded and must be absolute. A query and a
    // fragment are dropped, and an unescaped extra slash is allowed. A truncated or non-hex
    // escape, or an escaped NUL, gives no path.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"asset://localhost/%2Fdata%2Fa%20b.mp4", "/data/a b.mp4"},
        {"asset://localhost/%2Fdata%2F%E8%A7%86%E9%A2%91.mp4", "/data/视频.mp4"},
        {"asset://localhost/%2Fdata%2Fa.mp4?t=1#x", "/data/a.mp4"},
        {"asset://localhost//data/a.mp4", "/data/a.mp4"},
        {"asset://localhost/data%2Fa.mp4", std::nullopt},  // relative
        {"asset://localhost/", std::nullopt},
        {"asset://elsewhere/%2Fdata%2Fa.mp4", std::nullopt},
        {"app://localhost/%2Fdata%2Fa.mp4", std::nullopt},
        {"asset://localhost/%2Fdata%2", std::nullopt},  // broken escape
        {"asset://localhost/%2Fdata%zz", std::nullopt},
        {"asset://localhost/%2Fdata%00.mp4", std::nullopt},
    };
    for (const auto& [address, path] : cases) {
        const auto got = path_of_address(address);
        // Both sides are turned into optional strings, so a returned path and nullopt compare in
        // one expectation, and the failing address is printed with it.
        EXPECT_EQ(got ? std::optional<std::string>(got->string()) : std::nullopt, path) << address;
    }
}

TEST(AssetRange, ChooseRange) {
    struct Case {
        std::optional<std::string_view> header;
        std::uint64_t size;
        RangeKind kind;
        // The bounds default to zero and are checked only for Partial rows, so Whole and
        // Unsatisfiable rows leave them out.
        std::uint64_t first = 0, last = 0;
    } cases[] = {
        {std::nullopt, 100, RangeKind::Whole},
        {"bytes=0-9", 100, RangeKind::Partial, 0, 9},
        {"bytes=90-", 100, RangeKind::Partial, 90, 99},
        {"bytes=50-500", 100, RangeKind::Partial, 50, 99},
        {"bytes=-10", 100, RangeKind::Partial, 90, 99},
        {"bytes=-500", 100, RangeKind::Partial, 0, 99},
        {"Bytes=1-1", 100, RangeKind::Partial, 1, 1},
        {"bytes=100-", 100, RangeKind::Unsatisfiable},
        {"bytes=100-200", 100, RangeKind::Unsatisfiable},
        {"bytes=-0", 100, RangeKind::Unsatisfiable},
        {"bytes=0-", 0, RangeKind::Unsatisfiable},
        // Not understood, or several ranges: the whole file.
        {"bytes=5-1", 100, RangeKind::Whole},
        {"items=0-1", 100, RangeKind::Whole},
        {"bytes=0-1,5-6", 100, RangeKind::Whole},
        {"bytes=x-1", 100, RangeKind::Whole},
        {"bytes=", 100, RangeKind::Whole},
    };
    for (const auto& c : cases) {
        const RangeChoice choice = choose_range(c.header, c.size);
        // Labels each failure with its header, or "(none)" when there is none.
        const std::string what(c.header.value_or("(none)"));
        EXPECT_EQ(choice.kind, c.kind) << what;
        if (c.kind == RangeKind::Partial) {
            EXPECT_EQ(choice.range.first, c.first) << what;
            EXPECT_EQ(choice.range.last, c.last) << what;
        }
    }
}

TEST(AssetContentType, ByExtension) {
    EXPECT_EQ(content_type_of("/d/a.mp4"), "video/mp4");
    // The uppercase .MOV still maps, so the extension is compared without regard to case.
    EXPECT_EQ(content_type_of("/d/A.MOV"), "video/quicktime");
    EXPECT_EQ(content_type_of("/d/a.webm"), "video/webm");
    EXPECT_EQ(content_type_of("/d/a.mp3"), "audio/mpeg");
    EXPECT_EQ(content_type_of("/d/a.png"), "image/png");
    EXPECT_EQ(content_type_of("/d/a.json"), "application/json");
    // A stored page never becomes a document.
    EXPECT_EQ(content_type_of("/d/a.html"), "text/plain; charset=utf-8");
    // Both an unlisted extension and no extension at all fall back to application/octet-stream.
    EXPECT_EQ(content_type_of("/d/a.unknown"), "application/octet-stream");
    EXPECT_EQ(content_type_of("/d/noext"), "application/octet-stream");
}

// A data folder with a stored video, and around it what must stay out of reach.
struct AssetFixture {
    test::TempDir root;
    // Declared after root, so root is already built when this path is formed; swapping the two
    // members would read an unconstructed root.
    fs::path data = root / "com.norvane.parvel2";
    std::string video_bytes;

    AssetFixture() {
        // A repeating a..z pattern, so a slice read from the wrong offset shows up unless the
        // offset is off by a multiple of 26.
        for (int i = 0; i < 1000; ++i) video_bytes += static_cast<char>('a' + i % 26);
        test::write_file(data / "canvases/wf-1/videos/clip.mp4", video_bytes);
        // A zero-length file, which the status test still expects to be served with 200.
        test::write_file(data / "canvases/wf-1/images/empty.png", "");
        test::write_file(root / "outside.txt", "secret");
        // A sibling folder whose name starts with the data folder's name, so a containment check
        // done by string prefix would wrongly let it through.
        test::write_file(root / "com.norvane.parvel2-other/clip.mp4", "sibling");
        // These links lead outside the data folder, to the root and to a file in it. The last one
        // stays within the workflows, so requests through it must still resolve and be served.
        fs::create_symlink(root / "outside.txt", data / "escape.mp4");
        fs::create_symlink(root.path(), data / "up");
        fs::create_symlink(data / "canvases/wf-1/videos", data / "canvases/shortcut");
        // Beside the workflows: the stores and the agent's folder hold tokens and API keys.
        for (const char* secret : {"parvel2-store.json", "parvel2-workflows.json", "parvel2-store.json.tmp-1",
                                   "agent/current.json", "agent/home/.env"}) {
            // These secrets sit inside the data folder but outside canvases, so being under the
            // data folder alone must not be enough to serve a file.
            test::write_file(data / secret, "secret");
        }
        // A link from inside a workflow to a secret store, which must be judged by where it
        // resolves and not by where it sits.
        fs::create_symlink(data / "parvel2-store.json", data / "canvases/wf-1/store.json");
    }
    AssetReply get(const std::string& address, std::optional<std::string_view> range = std::nullopt,
                   std::string_view method = "GET") {
        // Passes the data folder first, then builds the request from the address, the method and
        // the optional Range value.
        return answer_asset_request(data, {address, method, range});
    }
};

TEST(AssetRequest, StatusByWhatThePathReaches) {
    // The cases show that containment is decided on the resolved path before existence. Anything
    // that resolves outside canvases gets 403, even when it exists: a link, a "..", a sibling
    // folder, a system file or a relative address. Inside canvases, a missing file, a missing
    // workflow, a folder or a path through a file gets 404.
    AssetFixture f;
    const fs::path clip = f.data / "canvases/wf-1/videos/clip.mp4";
    struct Case {
        std::string address;
        int status;
    } cases[] = {
        {address_of(clip), 200},
        {address_of(f.data / "canvases/shortcut/clip.mp4"), 200},  // a link that stays inside
        {address_of(f.data / "canvases/wf-1/images/empty.png"), 200},
        {address_of(f.root / "outside.txt"), 403},
        {address_of(f.data / "canvases/../../outside.txt"), 403},
        {address_of(f.data / "escape.mp4"), 403},
        {address_of(f.data / "up/outside.txt"), 403},
        {address_of(f.root / "com.norvane.parvel2-other/clip.mp4"), 403},
        {address_of("/etc/passwd"), 403},
        {address_of(f.data / "parvel2-store.json"), 403},
        {address_of(f.data / "parvel2-workflows.json"), 403},
        {address_of(f.data / "parvel2-store.json.tmp-1"), 403},
        {address_of(f.data / "agent/current.json"), 403},
        {address_of(f.data / "agent/home/.env"), 403},
        {address_of(f.data / "canvases/../parvel2-store.json"), 403},
        {address_of(f.data / "canvases/wf-1/store.json"), 403},  // a link out of the workflows
        {address_of(f.data / "canvases/wf-1/../../agent/current.json"), 403},
        {"asset://localhost/relative.mp4", 403},
        {address_of(f.data / "canvases/wf-1/videos/missing.mp4"), 404},
        {address_of(f.data / "canvases/wf-9/videos/clip.mp4"), 404},
        {address_of(f.data / "canvases/wf-1/videos"), 404},
        {address_of(clip / "deeper"), 404},
    };
    for (const auto& c : cases) {
        const AssetReply reply = f.get(c.address);
        EXPECT_EQ(reply.status, c.status) << c.address;
        // Every status, including errors, carries nosniff.
        EXPECT_EQ(header(reply, "X-Content-Type-Options"), "nosniff") << c.address;
        // An open file comes back only with 200, so a refused or missing path never leaves a
        // descriptor in the reply.
        EXPECT_EQ(reply.file.has_value(), c.status == 200) << c.address;
    }
    // Without a data folder nothing is served.
    EXPECT_EQ(answer_asset_request(Failure{"no home"}, {address_of(clip), "GET", std::nullopt}).status, 403);
}

TEST(AssetRequest, WholeFilePartsAndUnsatisfiableRanges) {
    AssetFixture f;
    const std::string address = address_of(f.data / "canvases/wf-1/videos/clip.mp4");

    AssetReply whole = f.get(address);
    // The whole file is served with 200, its full length, byte ranges on offer and the app origin
    // allowed, and it has no Content-Range.
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(header(whole, "Content-Type"), "video/mp4");
    EXPECT_EQ(header(whole, "Content-Length"), "1000");
    EXPECT_EQ(header(whole, "Accept-Ranges"), "bytes");
    EXPECT_EQ(header(whole, "Access-Control-Allow-Origin"), "app://localhost");
    EXPECT_FALSE(header(whole, "Content-Range"));
    EXPECT_EQ(served_bytes(whole), f.video_bytes);

    AssetReply middle = f.get(address, "bytes=500-599");
    EXPECT_EQ(middle.status, 206);
    // The range ends are inclusive, so 500-599 is 100 bytes, matching the Content-Length.
    EXPECT_EQ(header(middle, "Content-Range"), "bytes 500-599/1000");
    EXPECT_EQ(header(middle, "Content-Length"), "100");
    EXPECT_EQ(served_bytes(middle), f.video_bytes.substr(500, 100));

    AssetReply tail = f.get(address, "bytes=-10");
    // The suffix -10 on 1000 bytes resolves to 990..999.
    EXPECT_EQ(header(tail, "Content-Range"), "bytes 990-999/1000");
    EXPECT_EQ(served_bytes(tail), f.video_bytes.substr(990));

    const AssetReply beyond = f.get(address, "bytes=1000-");
    EXPECT_EQ(beyond.status, 416);
    // A 416 reports only the total size, after "*", and opens no file.
    EXPECT_EQ(header(beyond, "Content-Range"), "bytes */1000");
    EXPECT_FALSE(beyond.file);

    // HEAD answers the same headers without a body; a preflight is answered for the pages.
    const AssetReply head = f.get(address, "bytes=0-9", "HEAD");
    // HEAD keeps the 206 status and the range length of 10 but carries no file.
    EXPECT_EQ(head.status, 206);
    EXPECT_EQ(header(head, "Content-Length"), "10");
    EXPECT_FALSE(head.file);
    const AssetReply preflight = f.get(address, std::nullopt, "OPTIONS");
    // The preflight answers 204 and allows the Range header; any other method, such as POST, gets
    // 405.
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(header(preflight, "Access-Control-Allow-Headers"), "Range");
    EXPECT_EQ(f.get(address, std::nullopt, "POST").status, 405);
}

}  // namespace
}  // namespace parvel::asset
