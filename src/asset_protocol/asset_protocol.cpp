/*
 * Answers one asset request with a status, headers and, for GET, an opened file to stream. OPTIONS
 * gets a preflight and any method other than GET or HEAD gets 405. Otherwise the address becomes a
 * path, which is opened through platform::open_contained_file under served_root of the data
 * folder. choose_range weighs the Range header against the file's size to pick a 200, 206 or 416
 * answer, and content_type_of picks the Content-Type by extension. Every answer starts from
 * common_headers, so errors and successes alike carry the nosniff and cross-origin headers; no
 * body is read here, the caller streams `length` bytes from `offset` of `file`.
 */
#include "asset_protocol/asset_protocol.hpp"

#include <charconv>

#include "kit/text.hpp"
#include "shell/asset_resolver.hpp"

namespace parvel::asset {
namespace fs = std::filesystem;
namespace {

// Accepts only a full run of decimal digits. from_chars must consume the whole text, so "12a" or
// "-5" fails, and a value past 2^64-1 fails as out of range instead of wrapping.
std::optional<std::uint64_t> parse_decimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Strips only spaces and tabs at both ends, the optional whitespace a header value may carry.
std::string_view trim_spaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Headers every answer carries.
Headers common_headers() {
    // The expose list names the range and length headers so that script on kPageOrigin can read
    // them from a cross-origin answer.
    return {{"X-Content-Type-Options", "nosniff"},
            {"Access-Control-Allow-Origin", std::string(kPageOrigin)},
            {"Access-Control-Expose-Headers", "Content-Range, Content-Length, Accept-Ranges, X-Content-Type-Options"}};
}

// The short text is the body, so Content-Length is its byte count, e.g. 9 for "forbidden".
AssetReply error_reply(int status, std::string reason, std::string text) {
    AssetReply reply;
    reply.status = status;
    reply.reason = std::move(reason);
    reply.text = std::move(text);
    reply.content_type = "text/plain; charset=utf-8";
    reply.headers = common_headers();
    reply.headers.emplace_back("Content-Type", reply.content_type);
    reply.headers.emplace_back("Content-Length", std::to_string(reply.text.size()));
    return reply;
}

AssetReply forbidden() { return error_reply(403, "Forbidden", "forbidden"); }
AssetReply not_found() { return error_reply(404, "Not Found", "not found"); }

// Allows only the Range request header, which partial reads send; no body or Content-Type is set.
AssetReply preflight_reply() {
    AssetReply reply;
    reply.status = 204;
    reply.reason = "No Content";
    reply.headers = common_headers();
    reply.headers.emplace_back("Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
    reply.headers.emplace_back("Access-Control-Allow-Headers", "Range");
    return reply;
}

}  // namespace

// An empty RangeChoice means Whole. For size 1000: "bytes=100-199" gives 100..199, "bytes=900-"
// gives 900..999, "bytes=-300" gives 700..999, "bytes=0-5000" is clipped to 0..999, and
// "bytes=1000-" is Unsatisfiable.
RangeChoice choose_range(std::optional<std::string_view> header, std::uint64_t size) {
    if (!header) return {};
    std::string_view range = trim_spaces(*header);
    // Only the first six characters are lowered, so the unit matches case-insensitively; a header
    // shorter than six characters fails the test and falls back to Whole.
    if (!ascii_lower(range.substr(0, 6)).starts_with("bytes=")) return {};
    range = trim_spaces(range.substr(6));
    // A comma means several ranges, which is answered with the whole file instead of a multipart
    // body.
    if (range.find(',') != std::string_view::npos) return {};
    const size_t dash = range.find('-');
    if (dash == std::string_view::npos) return {};
    const std::string_view first_text = trim_spaces(range.substr(0, dash));
    const std::string_view last_text = trim_spaces(range.substr(dash + 1));

    if (first_text.empty()) {
        // "-N": the last N bytes.
        auto suffix = parse_decimal(last_text);
        if (!suffix) return {};
        // A zero suffix, or any suffix on an empty file, selects no bytes, so it is Unsatisfiable
        // rather than Whole.
        if (*suffix == 0 || size == 0) return {RangeKind::Unsatisfiable, {}};
        // A suffix longer than the file covers all of it: for size 100, "-500" gives 0..99.
        const std::uint64_t length = std::min(*suffix, size);
        return {RangeKind::Partial, {size - length, size - 1}};
    }
    auto first = parse_decimal(first_text);
    if (!first) return {};
    std::optional<std::uint64_t> last;
    if (!last_text.empty()) {
        last = parse_decimal(last_text);
        // A reversed range such as "500-100" counts as malformed, so it gets the whole file, not
        // 416.
        if (!last || *last < *first) return {};
    }
    // This also catches any explicit first byte on an empty file.
    if (*first >= size) return {RangeKind::Unsatisfiable, {}};
    // Reached only when first < size, so size - 1 cannot underflow.
    const std::uint64_t end = last ? std::min(*last, size - 1) : size - 1;
    return {RangeKind::Partial, {*first, end}};
}

// The table is searched before content_type_for, so these media kinds win; the extension is
// lowered first, so ".MP4" matches ".mp4".
std::string_view content_type_of(const fs::path& path) {
    static constexpr std::pair<std::string_view, std::string_view> kMediaTypes[] = {
        {".mp4", "video/mp4"},       {".m4v", "video/mp4"},        {".mov", "video/quicktime"},
        {".webm", "video/webm"},     {".mkv", "video/x-matroska"}, {".avi", "video/x-msvideo"},
        {".ogv", "video/ogg"},       {".ts", "video/mp2t"},        {".m4a", "audio/mp4"},
        {".aac", "audio/aac"},       {".flac", "audio/flac"},      {".ogg", "audio/ogg"},
        {".oga", "audio/ogg"},       {".opus", "audio/ogg"},       {".wma", "audio/x-ms-wma"},
        {".bmp", "image/bmp"},       {".avif", "image/avif"},      {".md", "text/markdown; charset=utf-8"},
        {".srt", "text/plain; charset=utf-8"}, {".vtt", "text/vtt; charset=utf-8"},
    };
    const std::string ext = ascii_lower(path.extension().string());
    for (const auto& [suffix, type] : kMediaTypes) {
        if (ext == suffix) return type;
    }
    // Pages' own kinds of file (images, JSON, text, wav, mp3); never HTML, so that no stored
    // file can become a document with the asset origin.
    if (ext == ".html" || ext == ".htm" || ext == ".xhtml") return "text/plain; charset=utf-8";
    return content_type_for(ext);
}

AssetReply answer_asset_request(const Expected<fs::path>& data_dir, const AssetRequest& request) {
    if (request.method == "OPTIONS") return preflight_reply();
    if (request.method != "GET" && request.method != "HEAD") {
        AssetReply reply = error_reply(405, "Method Not Allowed", "method not allowed");
        reply.headers.emplace_back("Allow", "GET, HEAD, OPTIONS");
        return reply;
    }
    // An address path_of_address rejects, or an unresolvable data folder, is refused with 403, not
    // 404.
    const std::optional<fs::path> path = path_of_address(request.address);
    if (!path || !data_dir) return forbidden();

    // The handle that passed the containment check is the same one later streamed from.
    auto opened = platform::open_contained_file(served_root(*data_dir), *path);
    if (auto* error = std::get_if<platform::ContainmentError>(&opened)) {
        using Kind = platform::ContainmentError::Kind;
        // Outside and Refused become 403; every other containment error becomes 404.
        return error->kind == Kind::Outside || error->kind == Kind::Refused ? forbidden() : not_found();
    }
    platform::ContainedFile file = std::move(std::get<platform::ContainedFile>(opened));
    const std::uint64_t size = file.size();
    const RangeChoice choice = choose_range(request.range, size);
    if (choice.kind == RangeKind::Unsatisfiable) {
        AssetReply reply = error_reply(416, "Range Not Satisfiable", "range not satisfiable");
        reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return reply;
    }

    AssetReply reply;
    reply.content_type = std::string(content_type_of(*path));
    reply.headers = common_headers();
    reply.headers.emplace_back("Content-Type", reply.content_type);
    reply.headers.emplace_back("Accept-Ranges", "bytes");
    // For size 1000 and range 100..199: offset 100, length 100, Content-Range "bytes
    // 100-199/1000".
    if (choice.kind == RangeKind::Partial) {
        reply.status = 206;
        reply.reason = "Partial Content";
        reply.offset = choice.range.first;
        reply.length = choice.range.length();
        reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(choice.range.first) + "-" +
                                                        std::to_string(choice.range.last) + "/" + std::to_string(size));
    } else {
        reply.status = 200;
        reply.reason = "OK";
        reply.length = size;
    }
    // Set for HEAD too, describing the body a GET would send.
    reply.headers.emplace_back("Content-Length", std::to_string(reply.length));
    // HEAD keeps the same headers but no file, so nothing is streamed.
    if (request.method == "GET") reply.file = std::move(file);
    return reply;
}

}  // namespace parvel::asset
