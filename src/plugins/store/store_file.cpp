#include "plugins/store/store_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>
#include <type_traits>

#include "kit/error.hpp"
#include "kit/json_depth.hpp"
#include "kit/os_error.hpp"
#include "plugins/store/messages.hpp"
#include "platform/durable_file.hpp"

namespace parvel {
namespace fs = std::filesystem;

namespace {

constexpr int kStoreFileMode = 0600;

// The library's document parser, noting where a number too large for a double starts: the
// library says so in an error of its own, which names no position.
class StoreFileParser {
public:
    explicit StoreFileParser(Json& result) : dom_(result) {}

    // Counted from 1, as the library counts the bytes of its parse errors.
    std::size_t overflow_start() const { return overflow_start_; }

    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& text) {
        return dom_.number_float(value, text);
    }
    bool string(Json::string_t& value) { return dom_.string(value); }
    bool binary(Json::binary_t& value) { return dom_.binary(value); }
    bool start_object(std::size_t size) { return dom_.start_object(size); }
    bool key(Json::string_t& value) { return dom_.key(value); }
    bool end_object() { return dom_.end_object(); }
    bool start_array(std::size_t size) { return dom_.start_array(size); }
    bool end_array() { return dom_.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
        // `position` counts the bytes read up to the number's last; `token` is the number.
        if constexpr (std::is_same_v<Exception, Json::out_of_range>) {
            overflow_start_ = position + 1 - std::min(token.size(), position);
        }
        return dom_.parse_error(position, token, error);
    }

private:
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::size_t overflow_start_ = 0;
};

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
    StoreFileParser parser(content.data);
    try {
        Json::sax_parse(text, &parser);
    } catch (const Json::parse_error& e) {
        fail(with_cause(store_text::kParseAction, store_text::not_json(path, e.byte)));
    } catch (const Json::out_of_range&) {
        // No double holds it: read, it would be saved changed. The file is left as it is.
        fail(with_cause(store_text::kParseAction, store_text::number_too_large(path, parser.overflow_start())));
    }
    if (!content.data.is_object()) {
        fail(with_cause(store_text::kParseAction, store_text::not_an_object(path)));
    }
    return content;
}

std::string store_file_text(const Json& data) {
    return data.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

void write_store_file(const fs::path& file, std::string_view text, std::string_view action,
                      bool make_folders) {
    if (make_folders) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (ec) fail(with_cause(action, os_error_text(ec)));
    }
    platform::replace_file_durably(file, text, kStoreFileMode, action);
}

}  // namespace parvel
