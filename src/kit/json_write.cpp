/*
 * Writes an ordered_json value as compact text by hand, recursing once per nesting level. Strings
 * are checked as UTF-8; invalid ones are repaired lossily before escaping. Escaping copies each
 * run of untouched bytes in one append and escapes only quotes, backslashes and control bytes.
 * Numbers go through std::to_chars, so the output does not depend on the locale.
 */
#include "kit/json_write.hpp"

#include <charconv>
#include <cmath>

#include "kit/text.hpp"

namespace parvel {
namespace {

void append_escaped_valid_utf8(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    size_t run_start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Flushes the run of plain bytes before this byte; run_start then moves past the escaped
        // byte.
        out.append(text.substr(run_start, i - run_start));
        run_start = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
        }
    }
    out.append(text.substr(run_start));
}

void append_double(std::string& out, double value) {
    // JSON has no NaN or infinity, so they are written as null.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[32];
    // Without a precision, to_chars gives the shortest form that reads back as the same double;
    // for example, 0.1 stays 0.1.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

template <class Int>
void append_integer(std::string& out, Int value) {
    // 24 bytes hold any 64-bit integer with its sign, which is at most 20 characters.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    // Invalid input is repaired first, each bad subpart becoming U+FFFD, so the escaped text is
    // valid UTF-8.
    if (is_valid_utf8(text)) {
        append_escaped_valid_utf8(out, text);
    } else {
        append_escaped_valid_utf8(out, utf8_lossy(text));
    }
    out += '"';
}

std::string json_string_literal(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    append_json_string(out, text);
    return out;
}

void append_json(std::string& out, const Json& value) {
    using T = Json::value_t;
    switch (value.type()) {
        case T::null:
        // A discarded value, which a parser callback can leave behind, is written as null too.
        case T::discarded: out += "null"; break;
        case T::boolean: out += value.get<bool>() ? "true" : "false"; break;
        case T::number_integer: append_integer(out, value.get<std::int64_t>()); break;
        case T::number_unsigned: append_integer(out, value.get<std::uint64_t>()); break;
        case T::number_float: append_double(out, value.get<double>()); break;
        case T::string: append_json_string(out, value.get_ref<const std::string&>()); break;
        case T::binary: {
            // Not produced by commands; written as the array of byte values it holds.
            out += '[';
            bool first = true;
            for (auto b : value.get_binary()) {
                if (!first) out += ',';
                first = false;
                append_integer(out, static_cast<unsigned>(b));
            }
            out += ']';
            break;
        }
        case T::array: {
            out += '[';
            bool first = true;
            for (const auto& item : value) {
                if (!first) out += ',';
                first = false;
                append_json(out, item);
            }
            out += ']';
            break;
        }
        case T::object: {
            out += '{';
            bool first = true;
            // items() walks the keys in the order ordered_json holds them, so the output keeps
            // insertion order.
            for (const auto& [key, item] : value.items()) {
                if (!first) out += ',';
                first = false;
                append_json_string(out, key);
                out += ':';
                append_json(out, item);
            }
            out += '}';
            break;
        }
    }
}

std::string to_json_text(const Json& value) {
    std::string out;
    append_json(out, value);
    return out;
}

}  // namespace parvel
