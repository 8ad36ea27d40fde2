/*
 * Derives the backend address from the updater endpoint by keeping only its host. Scheme, user
 * info, port, path, query and fragment are cut in that order. A test override, when set, is used
 * instead. The result is turned into a one-line page script.
 */
#include "config/backend_base.hpp"

#include "config/test_overrides.hpp"
#include "config/updater_build_settings.hpp"
#include "kit/json_write.hpp"

namespace parvel::config {

std::string backend_base_for(std::string_view updater_endpoint) {
    const auto scheme_end = updater_endpoint.find("://");
    if (scheme_end == std::string_view::npos) return {};
    std::string_view authority = updater_endpoint.substr(scheme_end + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // A bracketed IPv6 host keeps its colons; any other host ends at the port's colon.
    const auto host_end = authority.starts_with('[') ? authority.find(']') + 1 : authority.find(':');
    // For "[::1]:443" the host is "[::1]". With no ']' the npos plus one wraps to zero, so the
    // host is empty and the result is empty.
    const std::string_view host = authority.substr(0, host_end);
    if (host.empty()) return {};
    return "http://" + std::string(host) + ":8000";
}

std::string backend_base() {
    const std::string& test_base = test_overrides().backend_base;
    return test_base.empty() ? backend_base_for(PARVEL_UPDATER_ENDPOINT) : test_base;
}

// The JSON dump forces ASCII output and replaces invalid UTF-8, so the string literal is always
// valid in the script.
std::string backend_base_page_script() {
    // Pure ASCII JSON is also a JavaScript expression.
    return "Object.defineProperty(window, \"__PARVEL_BACKEND_BASE__\", { value: " +
           Json(backend_base()).dump(-1, ' ', true, Json::error_handler_t::replace) + " });\n";
}

}  // namespace parvel::config
