#pragma once
// Answers of bytes to calls made through the message handler, which carries only JSON-like
// values: each waits under a ticket until the caller's window collects it with a request. Only
// the window that made the call can collect it, once; a window holds a bounded number, the
// oldest going first.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ipc/args.hpp"

namespace parvel {

class AnswerTickets {
  public:
    static constexpr std::size_t kPerWindow = 16;

    // Keeps the bytes for the window; answers their ticket.
    std::uint64_t put(std::string_view label, Bytes bytes);
    // The bytes under the ticket, if the window holds it; it is then gone.
    std::optional<Bytes> take(std::string_view label, std::uint64_t ticket);
    // Drops everything the window holds.
    void forget(std::string_view label);

  private:
    std::mutex mutex_;
    std::uint64_t next_ = 1;
    std::map<std::string, std::deque<std::pair<std::uint64_t, Bytes>>, std::less<>> held_;
};

}  // namespace parvel
