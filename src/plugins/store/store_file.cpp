#include "plugins/store/store_file.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "kit/error.hpp"
#include "kit/json_depth.hpp"
#include "kit/os_error.hpp"
#include "plugins/store/messages.hpp"
#include "platform/durable_file.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

constexpr int kStoreFileMode = 0600;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

StoreFileContent read_store_file(const fs::path& file, std::string_view path,
                                 std::string_view action) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) {
        if (errno == ENOENT) return {};
        fail(with_cause(action, last_os_error()));
    }
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in.get())) > 0) text.append(buf, n);
    if (std::ferror(in.get())) fail(with_cause(action, last_os_error()));

    StoreFileContent content;
    content.on_disk = true;
    if (json_too_deep(text)) fail(with_cause(store_text::kParseAction, store_text::too_deep(path)));
    try {
        content.data = Json::parse(text);
    } catch (const Json::parse_error& e) {
        fail(with_cause(store_text::kParseAction, store_text::not_json(path, e.byte)));
    }
    if (!content.data.is_object()) {
        fail(with_cause(store_text::kParseAction, store_text::not_an_object(path)));
    }
    return content;
}

std::string store_file_text(const Json& data) {
    return data.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

void write_store_file(const fs::path& file, std::string_view text, std::string_view action) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) fail(with_cause(action, os_error_text(ec)));
    platform::replace_file_durably(file, text, kStoreFileMode, action);
}

}  // namespace parvel
