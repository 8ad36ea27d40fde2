// read_text_file, read_text_range and file_sizes: files anywhere on disk, by the paths the page
// gives.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "kit/text.hpp"
#include "kit/utf16.hpp"
#include "platform/file_access.hpp"
#include "platform/files.hpp"
#include "platform/mapped_file.hpp"
#include "workflow_files/command_fns.hpp"
#include "workflow_files/messages.hpp"
#include "workflow_files/utf16_files.hpp"

namespace parvel::workflow_files {
namespace {

using namespace workflow_files_text;

constexpr std::uint64_t kMaxRangeBytes = 16 * 1024 * 1024;

// A range of a UTF-16 text: units lie at even offsets, and half of one at either end becomes
// U+FFFD, as a cut character of a UTF-8 text does.
std::string utf16_range_text(std::string_view bytes, std::uint64_t start, Utf16Order order) {
    std::string text;
    if (start % 2 != 0) {
        text = "\xEF\xBF\xBD";
        bytes.remove_prefix(1);
    }
    return text + utf16_to_utf8(bytes, order).text;
}

std::string read_range(const std::string& path, std::uint64_t start, std::uint64_t len) {
    auto file = platform::FileReader::open(path);
    if (!file) fail(with_cause(kOpenFailed, file.error()));
    const auto size = file->size();
    if (!size) fail(with_cause(kMetadataFailed, size.error()));
    if (start >= *size) return {};
    const std::optional<Utf16Order> utf16 = utf16_order_of(path, *file, *size);
    if (auto at = file->seek(start); !at) fail(with_cause(kSeekFailed, at.error()));
    const auto count = static_cast<std::size_t>(std::min(len, *size - start));
    if (count == 0) return {};
    std::string bytes(count, '\0');
    const auto read = file->read_up_to(bytes.data(), count);
    if (!read) fail(with_cause(kReadFailed, read.error()));
    if (*read < count) fail(with_cause(kReadFailed, kFileShrank));
    return utf16 ? utf16_range_text(bytes, start, *utf16) : utf8_lossy(bytes);
}

}  // namespace

Reply read_text_file(CommandCall& call) {
    const std::string path = call.args.text("path");
    return run_job(kReadTask, [&]() -> Reply {
        auto file = platform::MappedFile::open(path);
        if (!file) fail(with_cause(kReadFileFailed, file.error()));
        std::string text;
        const TextEncoding encoding = text_encoding_of(file->bytes(), true);
        if (const auto order = utf16_order(encoding)) {
            // A text that would need replacements is refused.
            Utf8FromUtf16 decoded = utf16_to_utf8(file->bytes(), *order);
            if (!decoded.well_formed) fail(with_cause(kReadFileFailed, kNotUtf16));
            text = std::move(decoded.text);
        } else if (encoding == TextEncoding::Other) {
            // UTF-8 that is judged otherwise looked like UTF-16 in part.
            fail(with_cause(kReadFileFailed,
                            is_valid_utf8(file->bytes()) ? kPartlyUtf16 : kNotUtf8));
        } else {
            text = file->bytes();
        }
        if (file->truncated()) fail(with_cause(kReadFileFailed, kFileShrank));
        return Json(std::move(text));
    });
}

Reply read_text_range(CommandCall& call) {
    const std::string path = call.args.text("path");
    const std::uint64_t start = call.args.unsigned_integer("start");
    const std::uint64_t len = call.args.unsigned_integer("len");
    if (len > kMaxRangeBytes) fail(std::string(kRangeTooLarge));
    return run_job(kReadTask, [&]() -> Reply { return Json(read_range(path, start, len)); });
}

Reply file_sizes(CommandCall& call) {
    const std::vector<std::string> paths = call.args.text_list("paths");
    // Sizes only guide the page; a failed job answers no sizes rather than an error.
    try {
        Json sizes = Json::array();
        for (const auto& path : paths) {
            sizes.push_back(platform::metadata_size(path).value_or(0));
        }
        return sizes;
    } catch (...) {
        return Json::array();
    }
}

}  // namespace parvel::workflow_files
