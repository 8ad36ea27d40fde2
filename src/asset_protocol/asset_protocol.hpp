#pragma once
// The asset protocol: pages load stored files as "asset://localhost/<percent-encoded absolute
// path>". Only regular files in the workflows' folders of the data folder are served (checked on the real path: ".."
// and symlinks do not escape), as a stream of the requested byte range, never read whole.
// Everything here is independent of the web view; the shell turns an AssetReply into its
// response.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asset_protocol/asset_address.hpp"
#include "kit/expected.hpp"
#include "platform/contained_file.hpp"

namespace parvel::asset {

// The origin of the application's pages, allowed to read answers with fetch().
inline constexpr std::string_view kPageOrigin = "app://localhost";

// One inclusive byte range of a file.
struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint64_t length() const { return last - first + 1; }
};

enum class RangeKind { Whole, Partial, Unsatisfiable };
struct RangeChoice {
    RangeKind kind = RangeKind::Whole;
    ByteRange range;
};

// Reads a Range header against a file of `size` bytes. A header that is absent, malformed, of
// another unit or asks for several ranges is answered with the whole file.
RangeChoice choose_range(std::optional<std::string_view> header, std::uint64_t size);

// The Content-Type for a file, by its extension.
std::string_view content_type_of(const std::filesystem::path& path);

struct AssetRequest {
    std::string_view address;
    std::string_view method = "GET";
    std::optional<std::string_view> range;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

struct AssetReply {
    int status = 200;
    std::string reason;
    Headers headers;
    // The file to stream from `offset`, `length` bytes; none for error answers and HEAD.
    std::optional<platform::ContainedFile> file;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    // The short text body of an error answer.
    std::string text;
    std::string content_type;
};

// Answers one request for files under `data_dir` (its failure: nothing is served).
AssetReply answer_asset_request(const Expected<std::filesystem::path>& data_dir, const AssetRequest& request);

}  // namespace parvel::asset
