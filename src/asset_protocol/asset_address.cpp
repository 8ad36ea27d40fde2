/*
 * Turns an asset protocol address into the absolute path it names. path_of_address strips the lead
 * and any query or fragment, then decode percent-decodes the rest strictly.
 */
#include "asset_protocol/asset_address.hpp"

#include <string>

namespace parvel::asset {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strict: a "%" must start a two-digit escape.
std::optional<std::string> decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Fewer than two characters after "%" refuse the whole address, e.g. a trailing "%2".
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // E.g. "%2F" gives 2*16+15 = 47, the byte "/".
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

}  // namespace

std::optional<std::filesystem::path> path_of_address(std::string_view address) {
    if (!address.starts_with(kAddressLead)) return std::nullopt;
    std::string_view encoded = address.substr(kAddressLead.size());
    // The query and fragment are cut before decoding, so an encoded "%3F" stays part of the path.
    encoded = encoded.substr(0, encoded.find_first_of("?#"));
    const std::optional<std::string> decoded = decode(encoded);
    // The result must be absolute and free of NUL bytes, e.g. "%2Ftmp%2Fa" gives "/tmp/a", while
    // "tmp" is refused.
    if (!decoded || decoded->empty() || decoded->front() != '/' || decoded->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return std::filesystem::path(*decoded);
}

}  // namespace parvel::asset
