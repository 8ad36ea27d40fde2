/*
 * Parses one JSON value after a depth check. A library parse error becomes a Failure whose message
 * has the library's bracketed tag removed.
 */
#include "kit/json_reader.hpp"

#include "kit/json_depth.hpp"

namespace parvel {

Expected<Json> read_json(std::string_view text, const Json::parser_callback_t& callback) {
    // Over-deep text is refused before any value is built, so later recursion over that value
    // cannot run too deep.
    if (json_too_deep(text)) return Failure{json_too_deep_message()};
    try {
        return Json::parse(text.begin(), text.end(), callback);
    } catch (const Json::parse_error& e) {
        // Without the library's "[json.exception.parse_error.N] " tag.
        std::string_view message = e.what();
        if (const auto tag_end = message.find("] ");
            message.starts_with("[") && tag_end != std::string_view::npos) {
            // Drops everything up to and including the first "] ", so
            // "[json.exception.parse_error.101] parse error..." becomes "parse error...".
            message.remove_prefix(tag_end + 2);
        }
        return Failure{std::string(message)};
    }
}

}  // namespace parvel
