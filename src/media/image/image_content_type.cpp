/*
 * Turns a Content-Type header value into a short file extension for images; anything that is not a
 * plain "image/" type gives none.
 */
#include "media/image/image_store.hpp"
#include "kit/text.hpp"

namespace parvel {
namespace {

bool is_header_text(std::string_view value) {
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        // Only tab and printable ASCII pass, so a value with control bytes or non-ASCII bytes is
        // refused as a whole rather than cleaned.
        if (!(u == '\t' || (u >= 0x20 && u < 0x7F))) return false;
    }
    return true;
}

std::string_view trim_ascii_ws(std::string_view s) {
    const auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::string> image_ext_from_content_type(std::string_view content_type) {
    if (!is_header_text(content_type)) return std::nullopt;
    // Parameters after the first ';' are dropped before trimming and lower-casing, so " Image/PNG
    // ; charset=x" becomes "image/png".
    const std::string media_type =
        ascii_lower(trim_ascii_ws(content_type.substr(0, content_type.find(';'))));
    constexpr std::string_view kImage = "image/";
    if (!media_type.starts_with(kImage)) return std::nullopt;
    std::string_view subtype = std::string_view(media_type).substr(kImage.size());
    // A structured suffix is cut first and then an "x-" prefix, so "image/x-jpeg" also ends as
    // "jpg" through the check that follows.
    subtype = subtype.substr(0, subtype.find('+'));
    if (subtype.starts_with("x-")) subtype.remove_prefix(2);
    if (subtype == "jpeg") return "jpg";
    // A bare "image/" leaves an empty subtype, which fails the length test.
    if (subtype.size() < 2 || subtype.size() > 5 || !is_ascii_alnum(subtype)) return std::nullopt;
    return std::string(subtype);
}

}  // namespace parvel
