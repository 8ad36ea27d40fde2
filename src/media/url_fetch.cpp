/*
 * Downloads an HTTP response body into memory in growing blocks while hashing it with MD5, and
 * turns the client's failures into the caller's messages. download_body sets a head callback that
 * refuses error statuses and announced over-limit bodies, and a data callback that feeds each
 * piece to the digest and to DownloadedBody::append. fetch_url_bytes fixes the policy for media
 * imports and also refuses empty bodies.
 */
#include "media/url_fetch.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

#include "kit/digest.hpp"
#include "kit/error.hpp"
#include "platform/http_client.hpp"
#include "platform/memory.hpp"

namespace parvel {

namespace {

constexpr std::string_view kRequestFailed = "下载失败";
constexpr std::string_view kReadFailed = "读取下载数据失败";
constexpr std::string_view kEmptyBody = "下载内容为空";

// Blocks double in size from the first to the largest, so that a small body takes little
// memory and a large one few blocks; the largest are whole huge pages.
constexpr size_t kFirstBlock = 64 * 1024;
// Doubling from 64 KiB, blocks run 64 KiB, 128 KiB and so on up to 4 MiB, then 8 MiB each. A 20
// MiB body takes seven growing blocks (just under 8 MiB together) and two of 8 MiB.
constexpr size_t kLargestBlock = 8 << 20;
constexpr size_t kHugePage = 2 << 20;

// Whether the answer announces a body longer than `limit`. Only a plain body's length is taken
// at its word: an encoded one is counted as it is decoded.
bool announces_more_than(const platform::HttpResponseHead& head, std::uint64_t limit) {
    const auto encoding = head.header("content-encoding");
    if (encoding && !encoding->empty() && *encoding != "identity") return false;
    const auto length = head.header("content-length");
    if (!length || length->empty()) return false;
    std::uint64_t announced = 0;
    const auto [end, error] =
        std::from_chars(length->data(), length->data() + length->size(), announced);
    // A length such as "12abc" is not wholly digits and so announces nothing.
    if (end != length->data() + length->size()) return false;
    // Digits too many to count announce more than any limit.
    return error == std::errc::result_out_of_range || (error == std::errc() && announced > limit);
}

}  // namespace

void DownloadedBody::add_block() {
    const size_t capacity =
        blocks_.empty() ? kFirstBlock : std::min(2 * blocks_.back().capacity, kLargestBlock);
    // Blocks of 2 MiB or more are aligned to the huge-page size, smaller ones to the ordinary
    // alignment. Each capacity is a multiple of its alignment, as aligned_alloc asks.
    const size_t alignment = capacity >= kHugePage ? kHugePage : alignof(std::max_align_t);
    auto* data = static_cast<std::uint8_t*>(std::aligned_alloc(alignment, capacity));
    if (data == nullptr) throw std::bad_alloc();
    platform::prefer_huge_pages(data, capacity);
    blocks_.push_back({Block::Data(data), capacity, 0});
}

void DownloadedBody::append(std::span<const std::uint8_t> piece) {
    // The total grows by the whole piece first; the loop then fills what room the last block has
    // and opens a new block when it is full. A 100 KiB first piece fills the 64 KiB block and puts
    // 36 KiB into a new 128 KiB one.
    size_ += piece.size();
    while (!piece.empty()) {
        if (blocks_.empty() || blocks_.back().used == blocks_.back().capacity) add_block();
        Block& block = blocks_.back();
        const size_t take = std::min(piece.size(), block.capacity - block.used);
        std::memcpy(block.data.get() + block.used, piece.data(), take);
        block.used += take;
        piece = piece.subspan(take);
    }
}

ContentPieces DownloadedBody::content() const {
    ContentPieces content;
    content.md5 = md5;
    content.pieces.reserve(blocks_.size());
    // Each piece is a block's start and its used length, in arrival order; unused capacity is left
    // out.
    for (const auto& block : blocks_) content.pieces.emplace_back(block.data.get(), block.used);
    return content;
}

std::string over_limit_message(std::uint64_t limit) {
    // Integer division rounds down: a 2 GiB limit reads "2048 MB", a 1.5 MiB limit "1 MB".
    return "下载内容超过上限（" + std::to_string(limit / (1024 * 1024)) + " MB）";
}

DownloadedBody download_body(const std::string& url, const DownloadPolicy& policy) {
    platform::HttpRequest request;
    request.url = url;
    request.timeout = policy.timeout;
    request.max_body_bytes = policy.limit;

    DownloadedBody body;
    Digest md5(Digest::Kind::Md5);
    bool announced_too_large = false;
    platform::HttpReceiver receiver;
    receiver.on_head = [&body, &announced_too_large,
                        &policy](const platform::HttpResponseHead& head) {
        // Returning false refuses the answer; the status and the flag set here are read back after
        // the exchange to choose the message.
        if (head.status >= 400) return false;
        if (announces_more_than(head, policy.limit)) {
            announced_too_large = true;
            return false;
        }
        body.content_type = head.header("content-type");
        return true;
    };
    receiver.on_data = [&body, &md5](std::span<const std::uint8_t> piece) {
        md5.update(piece.data(), piece.size());
        body.append(piece);
        return true;
    };
    const platform::HttpExchange exchange = platform::http_send(std::move(request), receiver);
    // The checks run in order: an error status first, then a body over the limit, whether
    // announced or counted by the client. Last comes the stage where the exchange failed, which
    // picks the request text or the read text.
    if (const auto& failure = exchange.failure) {
        if (exchange.head.status >= 400) {
            fail(with_cause(policy.request_failed, platform::http_status_failure(exchange.head)));
        }
        if (announced_too_large || failure->kind == platform::HttpErrorKind::BodyTooLarge)
            fail(over_limit_message(policy.limit));
        const auto action = failure->stage == platform::HttpStage::Request ? policy.request_failed
                                                                           : policy.read_failed;
        fail(with_cause(action, failure->description));
    }
    body.md5 = md5.final_hex();
    return body;
}

std::chrono::milliseconds bounded_timeout(std::chrono::milliseconds own,
                                          std::optional<std::chrono::milliseconds> time_left) {
    // With 120 s of its own and 30 s left, 30 s is used; with no time left given, its own.
    return time_left ? std::min(own, *time_left) : own;
}

DownloadedBody fetch_url_bytes(const std::string& url, std::uint64_t limit) {
    return fetch_url_bytes(url, limit, kMediaFetchTimeout);
}

DownloadedBody fetch_url_bytes(const std::string& url, std::uint64_t limit,
                               std::chrono::milliseconds timeout) {
    DownloadedBody body = download_body(url, {timeout, limit, kRequestFailed, kReadFailed});
    if (body.empty()) fail(std::string(kEmptyBody));
    return body;
}

}  // namespace parvel
