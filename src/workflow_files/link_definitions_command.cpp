// text_link_definitions: the reference-link definitions of a text file, which the page gives each
// block of the file it renders alone.
#include <cstring>
#include <string>
#include <string_view>

#include "kit/text.hpp"
#include "kit/utf16.hpp"
#include "platform/file_access.hpp"
#include "text_index/block_index_builder.hpp"
#include "text_index/link_definitions.hpp"
#include "workflow_files/command_fns.hpp"
#include "workflow_files/messages.hpp"
#include "workflow_files/utf16_files.hpp"

namespace parvel::workflow_files {
namespace {

using namespace workflow_files_text;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Up to `count` bytes from `offset`; answers how many were read.
std::size_t read_or_fail(platform::FileReader& file, std::uint64_t offset, char* buffer,
                         std::size_t count) {
    const auto read = file.read_at(offset, buffer, count);
    if (!read) fail(with_cause(kReadFileFailed, read.error()));
    return *read;
}

// A UTF-8 text a buffer at a time (mapping a large file costs more than copying it), each buffer's
// whole lines fed to the scan.
std::string definitions_of_utf8(platform::FileReader& file, std::uint64_t size) {
    LinkDefinitionScan scan;
    std::string buffer(kTextWindowBytes, '\0');
    std::size_t held = 0;   // bytes of the buffer before: a line begun, or lines held back
    bool skipping = false;  // inside a line too long to look at
    for (std::uint64_t offset = 0; offset < size && !scan.full();) {
        const bool first = offset == 0;
        const std::size_t got = read_or_fail(file, offset, buffer.data() + held, buffer.size() - held);
        if (got == 0) break;
        offset += got;
        std::string_view bytes(buffer.data(), held + got);
        if (first && bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
        if (skipping) {
            const std::size_t feed = bytes.find('\n');
            if (feed == std::string_view::npos) {
                held = 0;
                continue;
            }
            bytes.remove_prefix(feed + 1);
            skipping = false;
        }
        if (bytes.empty()) continue;
        const bool last = offset >= size;
        const std::size_t last_feed = last ? bytes.size() - 1 : bytes.rfind('\n');
        if (last_feed == std::string_view::npos) {
            // A line longer than the buffer is no definition.
            scan.skip_long_line();
            skipping = true;
            held = 0;
            continue;
        }
        // A definition may run on to the line begun at the end, unless that is too long to be one;
        // the lines it was held back with come again, a few KiB at most.
        const std::size_t begun = bytes.size() - (last_feed + 1);
        const std::size_t taken =
            scan.feed(bytes.substr(0, last_feed + 1), !last && begun <= kLinkDefinitionLineBytes);
        const std::string_view rest = bytes.substr(taken);
        std::memmove(buffer.data(), rest.data(), rest.size());
        held = rest.size();
    }
    return std::move(scan).take();
}

}  // namespace

Reply text_link_definitions(CommandCall& call) {
    const std::string path = call.args.text("path");
    return run_job(kReadTask, [&]() -> Reply {
        auto file = platform::FileReader::open_regular(path);
        if (!file) fail(with_cause(kReadFileFailed, file.error()));
        const auto size = file->size();
        if (!size) fail(with_cause(kReadFileFailed, size.error()));
        std::string definitions;
        if (const auto order = utf16_order_of(path, *file, *size)) {
            std::string bytes(static_cast<std::size_t>(*size), '\0');
            bytes.resize(read_or_fail(*file, 0, bytes.data(), bytes.size()));
            const std::string text = utf16_to_utf8(bytes, *order).text;
            std::string_view body = text;
            if (body.starts_with(kUtf8Mark)) body.remove_prefix(kUtf8Mark.size());
            definitions = link_definitions(body);
        } else {
            definitions = definitions_of_utf8(*file, *size);
        }
        // A text of another encoding gives bytes that are no UTF-8.
        return Json(utf8_lossy(definitions));
    });
}

}  // namespace parvel::workflow_files
