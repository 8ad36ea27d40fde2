#pragma once
// Who may call the bridge: only our own page in the top frame of one of our views, holding the
// per-process key. The sender's label is the one the shell recorded for the view; nothing in
// the request can name another.
#include <optional>
#include <string>
#include <string_view>

namespace parvel {

inline constexpr std::string_view kAppOrigin = "app://localhost";

// What the shell knows about one bridge request.
struct CallSource {
    std::string_view request_uri;           // the address the call was sent to
    std::optional<std::string> view_label;  // none: not a view of ours
    std::string_view view_uri;              // what the view shows
    std::string_view method;
    std::optional<std::string_view> key;      // the X-Parvel-Key header
    std::optional<std::string_view> referer;  // the sending document's address
};

// Nothing when the call may go on; else why it is refused.
std::optional<std::string> refusal_of(const CallSource& source, std::string_view invoke_key);

// What the shell knows about a call posted to a view's message handler: the handler names no
// frame and no origin, but only the relay the shell injects into the top frame of its own pages
// can post to it, and each view has a handler of its own.
struct MessageSource {
    std::optional<std::string> view_label;  // none: not a view of ours (any more)
    std::string_view view_uri;              // what the view shows
};

std::optional<std::string> refusal_of_message(const MessageSource& source);

// True for an address of our own origin ("app://localhost/...").
bool is_app_address(std::string_view address);

}  // namespace parvel
