// text_block_index: the "BLK2" index of a text file, answered as raw bytes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "kit/os_error.hpp"
#include "platform/file_access.hpp"
#include "platform/files.hpp"
#include "text_index/block_index_builder.hpp"
#include "text_index/scan_kernels.hpp"
#include "text_index/text_window.hpp"
#include "text_index/utf16_block_index.hpp"
#include "workflow_files/command_fns.hpp"
#include "workflow_files/messages.hpp"
#include "workflow_files/utf16_files.hpp"

namespace parvel::workflow_files {
namespace {

using namespace workflow_files_text;

// Offsets in the index are 32-bit.
constexpr std::uint64_t kIndexableLimit = std::uint64_t{1} << 32;

// A UTF-16 text is indexed as UTF-8, which it is turned into whole.
std::string whole_file(platform::FileReader& file, std::uint64_t size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const auto read = file.read_at(0, bytes.data(), bytes.size());
    if (!read) fail(with_cause(kReadTextFailed, read.error()));
    if (*read < bytes.size()) fail(with_cause(kReadTextFailed, kFileShrank));
    return bytes;
}

}  // namespace

Reply text_block_index(CommandCall& call) {
    const std::string path = call.args.text("path");
    return run_job(kIndexTask, [&]() -> Reply {
        std::error_code ec;
        (void)std::filesystem::status(path, ec);
        if (ec) fail(with_cause(kMetadataFailed, os_error_text(ec)));
        auto file = platform::FileReader::open_regular(path);
        if (!file) fail(with_cause(kReadTextFailed, file.error()));
        const auto size = file->size();
        if (!size) fail(with_cause(kMetadataFailed, size.error()));
        if (*size >= kIndexableLimit) fail(std::string(kTextTooLarge));
        if (const auto order = utf16_order_of(path, *file, *size)) {
            if (*size >= kUtf16IndexableLimit) fail(std::string(kTextTooLarge));
            return build_utf16_block_index(whole_file(*file, *size), *order);
        }
        // Read as large as it was measured; a file shortened meanwhile, or a read that fails,
        // leaves zeros that the index must not be built from.
        std::optional<std::string> failure;
        TextWindow window(
            static_cast<std::size_t>(*size),
            [&](std::uint64_t offset, char* buffer, std::size_t count) -> std::size_t {
                auto read = file->read_at(offset, buffer, count);
                if (!read) {
                    if (!failure) failure = read.error();
                    return 0;
                }
                if (*read < count && !failure) failure = std::string(kFileShrank);
                return *read;
            },
            kTextWindowBytes, scan_kernels());
        Bytes index = build_block_index(window);
        if (failure) fail(with_cause(kReadTextFailed, *failure));
        return index;
    });
}

}  // namespace parvel::workflow_files
