#pragma once
// Calls posted to a view's script message handler by the bridge relay: read on the main thread,
// served on the call workers as requests are, answered on the main thread. The handler carries
// only JSON-like values, so an answer of bytes waits under a ticket that the relay collects
// with a request.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "command/bridge_calls.hpp"
#include "shell/answer_tickets.hpp"

namespace parvel::gtk {

class BridgeMessages {
  public:
    BridgeMessages(const BridgeRoutes& routes, ShellApi& shell, AnswerTickets& tickets)
        : routes_(routes), shell_(shell), tickets_(tickets) {}

    // One message to the view of the window `label` (none: not a view of ours), which shows
    // `view_uri`. Replies later, exactly once.
    void receive(std::optional<std::string> label, std::string_view view_uri, JSCValue* value,
                 WebKitScriptMessageReply* reply);

  private:
    const BridgeRoutes& routes_;
    ShellApi& shell_;
    AnswerTickets& tickets_;
};

}  // namespace parvel::gtk
