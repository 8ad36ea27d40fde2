#pragma once
// Compact JSON text: keys in the order the value holds them, raw UTF-8 (invalid sequences
// become U+FFFD), floats in their shortest round-trip form, NaN and infinities as null.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace parvel {

using Json = nlohmann::ordered_json;

std::string to_json_text(const Json& value);
void append_json(std::string& out, const Json& value);
void append_json_string(std::string& out, std::string_view text);
std::string json_string_literal(std::string_view text);

}  // namespace parvel
