#include "shell/asset_resolver.hpp"

#include <array>
#include <utility>

#include "kit/text.hpp"

namespace parvel {

std::string_view address_path(std::string_view address) {
    if (const size_t scheme = address.find("://"); scheme != std::string_view::npos) {
        address.remove_prefix(scheme + 3);
        const size_t path = address.find_first_of("/?#");
        address.remove_prefix(path == std::string_view::npos ? address.size() : path);
    }
    return address.substr(0, address.find_first_of("?#"));
}

std::string percent_decode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" needs two more characters that are both hex, or it is copied as is: "a%2Fb" gives
        // "a/b", and "100%" stays "100%".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::optional<ServedAsset> resolve_asset(const config::EmbeddedAssetTable& table, std::string_view address) {
    std::string_view raw = address_path(address);
    if (raw.ends_with('/')) raw.remove_suffix(1);
    std::string path = percent_decode(raw);
    if (path.starts_with('/')) path.erase(0, 1);
    if (path.empty()) path = "index.html";
    const std::array<std::string, 4> candidates = {"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                                                   "/index.html"};
    for (const auto& key : candidates) {
        if (auto body = table.get(key)) {
            return ServedAsset{key, std::move(*body), content_type_for(key), content_security_policy_for(key)};
        }
    }
    return std::nullopt;
}

std::string_view content_security_policy_for(std::string_view key) {
    return key == kModelSandboxKey ? kModelSandboxPolicy : std::string_view();
}

std::string_view content_type_for(std::string_view key) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".wav", "audio/wav"},
        {".mp3", "audio/mpeg"},
        {".txt", "text/plain; charset=utf-8"},
        {".wasm", "application/wasm"},
    };
    const size_t dot = key.rfind('.');
    // The dot must lie in the last path segment: "/a.b/c" has no extension and falls to the
    // octet-stream default.
    if (dot != std::string_view::npos && key.find('/', dot) == std::string_view::npos) {
        const std::string ext = ascii_lower(key.substr(dot));
        for (const auto& [suffix, type] : kTypes) {
            if (ext == suffix) return type;
        }
    }
    return "application/octet-stream";
}

}  // namespace parvel
