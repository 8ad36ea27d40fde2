#include "shell/bridge_guard.hpp"

#include "shell/invoke_key.hpp"

namespace parvel {
namespace {

std::string_view without_fragment(std::string_view address) { return address.substr(0, address.find('#')); }

}  // namespace

bool is_app_address(std::string_view address) {
    if (!address.starts_with(kAppOrigin)) return false;
    const std::string_view rest = address.substr(kAppOrigin.size());
    return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

std::optional<std::string> refusal_of(const CallSource& source, std::string_view invoke_key) {
    // The scheme handler sees every host and port of app://; only our own origin is the bridge.
    if (!is_app_address(source.request_uri)) return "not addressed to app://localhost";
    if (!source.view_label) return "not a view of this application";
    if (source.method != "POST") return "calls are POST requests";
    if (!source.key || !same_key(*source.key, invoke_key)) return "missing or wrong key";
    if (!is_app_address(source.view_uri)) return "the view does not show the application";
    // The browser names the sending document: a subframe, or a page that swapped in another
    // document, differs from what the view's top frame shows.
    if (!source.referer || without_fragment(*source.referer) != without_fragment(source.view_uri)) {
        return "not sent by the top frame";
    }
    return std::nullopt;
}

std::optional<std::string> refusal_of_message(const MessageSource& source) {
    if (!source.view_label) return "not a view of this application";
    if (!is_app_address(source.view_uri)) return "the view does not show the application";
    return std::nullopt;
}

}  // namespace parvel
