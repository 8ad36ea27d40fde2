#pragma once
// Reading one JSON value from text, with the reader's message when the text is no JSON.
#include <string>
#include <string_view>

#include "kit/expected.hpp"
#include "kit/json_write.hpp"

namespace parvel {

// One JSON value, blanks allowed around it and nothing else. The failure names the line and
// column ("parse error at line 1, column 5: ...").
Expected<Json> read_json(std::string_view text, const Json::parser_callback_t& callback = nullptr);

}  // namespace parvel
