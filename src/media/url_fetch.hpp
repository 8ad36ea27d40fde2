#pragma once
// Downloading a whole response body into memory for the media stores.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media/content/content_store.hpp"
#include "ipc/args.hpp"

namespace parvel {

// A downloaded body, kept in blocks so that a large body is never copied into a larger buffer
// (memory stays within one block of the body's size), with the MD5 computed as it arrived.
class DownloadedBody {
  public:
    DownloadedBody() = default;
    DownloadedBody(DownloadedBody&&) = default;
    DownloadedBody& operator=(DownloadedBody&&) = default;

    void append(std::span<const std::uint8_t> piece);
    std::uint64_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The pieces and their MD5 (set once the download completed).
    ContentPieces content() const;

    std::string md5;
    std::optional<std::string> content_type;  // the answer's Content-Type header, if any

  private:
    struct Block {
        struct Free {
            void operator()(std::uint8_t* p) const { std::free(p); }
        };
        using Data = std::unique_ptr<std::uint8_t[], Free>;
        Data data;
        size_t capacity = 0;
        size_t used = 0;
    };
    void add_block();

    std::vector<Block> blocks_;
    std::uint64_t size_ = 0;
};

// How one download runs and how its failures read.
struct DownloadPolicy {
    std::chrono::milliseconds timeout;  // the whole exchange
    std::uint64_t limit;                // more bytes than this are refused
    std::string_view request_failed;    // "<text>: <client's description>"
    std::string_view read_failed;       // "<text>: <read error>"
};

// GETs `url` and returns its body. An error status (400 or above) fails the request; a body over
// the limit fails with "下载内容超过上限（<limit in MB> MB）" as soon as it passes the limit, or
// before any of it is read when the answer announces a longer plain (not encoded) body.
DownloadedBody download_body(const std::string& url, const DownloadPolicy& policy);

// How long the audio and video imports may take.
inline constexpr std::chrono::milliseconds kMediaFetchTimeout{120'000};

// The shorter of a download's own timeout and the time its caller has left for it.
std::chrono::milliseconds bounded_timeout(std::chrono::milliseconds own,
                                          std::optional<std::chrono::milliseconds> time_left);

// The download of the audio and video imports: kMediaFetchTimeout, "下载失败" / "读取下载数据失败", and an
// empty body refused with "下载内容为空".
DownloadedBody fetch_url_bytes(const std::string& url, std::uint64_t limit);
DownloadedBody fetch_url_bytes(const std::string& url, std::uint64_t limit,
                               std::chrono::milliseconds timeout);

// "下载内容超过上限（<limit / 1 MiB> MB）".
std::string over_limit_message(std::uint64_t limit);

}  // namespace parvel
