// text_block_index: the "BLK2" index of a text file, answered as raw bytes.
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "kit/os_error.hpp"
#include "platform/files.hpp"
#include "platform/mapped_file.hpp"
#include "text_index/block_index_builder.hpp"
#include "workflow_files/command_fns.hpp"
#include "workflow_files/messages.hpp"

namespace parvel::workflow_files {
namespace {

using namespace workflow_files_text;

// Offsets in the index are 32-bit.
constexpr std::uint64_t kIndexableLimit = std::uint64_t{1} << 32;

}  // namespace

Reply text_block_index(CommandCall& call) {
    const std::string path = call.args.text("path");
    return run_job(kIndexTask, [&]() -> Reply {
        std::error_code ec;
        (void)std::filesystem::status(path, ec);
        if (ec) fail(with_cause(kMetadataFailed, os_error_text(ec)));
        if (platform::metadata_size(path).value_or(0) >= kIndexableLimit) {
            fail(std::string(kTextTooLarge));
        }
        auto file = platform::MappedFile::open(path);
        if (!file) fail(with_cause(kReadTextFailed, file.error()));
        // It may have grown since it was measured.
        if (file->bytes().size() >= kIndexableLimit) fail(std::string(kTextTooLarge));
        Bytes index = build_block_index(file->bytes(),
                                        [&file](std::size_t offset) { file->follow_scan(offset); });
        if (file->truncated()) fail(with_cause(kReadTextFailed, kFileShrank));
        return index;
    });
}

}  // namespace parvel::workflow_files
