// text_link_definitions: the reference-link definitions of a text file, which the page gives each
// block of the file it renders alone.
#include <string>
#include <string_view>

#include "kit/text.hpp"
#include "kit/utf16.hpp"
#include "platform/mapped_file.hpp"
#include "text_index/link_definitions.hpp"
#include "workflow_files/command_fns.hpp"
#include "workflow_files/messages.hpp"

namespace parvel::workflow_files {

using namespace workflow_files_text;

Reply text_link_definitions(CommandCall& call) {
    const std::string path = call.args.text("path");
    return run_job(kReadTask, [&]() -> Reply {
        auto file = platform::MappedFile::open(path);
        if (!file) fail(with_cause(kReadFileFailed, file.error()));
        std::string_view text = file->bytes();
        std::string decoded;
        if (const auto order = utf16_mark(text)) {
            decoded = utf16_to_utf8(text, *order).text;
            text = decoded;
        }
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        const std::string definitions = link_definitions(text);
        if (file->truncated()) fail(with_cause(kReadFileFailed, kFileShrank));
        // A text of another encoding gives bytes that are no UTF-8.
        return Json(utf8_lossy(definitions));
    });
}

}  // namespace parvel::workflow_files
