/*
 * Keeps byte answers per window label in a deque of ticket and bytes. One ticket counter is shared
 * by every window, so no two held answers share a ticket.
 */
#include "shell/answer_tickets.hpp"

#include <algorithm>

namespace parvel {

std::uint64_t AnswerTickets::put(std::string_view label, Bytes bytes) {
    std::lock_guard lock(mutex_);
    auto it = held_.find(label);
    if (it == held_.end()) it = held_.emplace(std::string(label), std::deque<std::pair<std::uint64_t, Bytes>>{}).first;
    auto& queue = it->second;
    // A full deque drops its oldest entry: the 17th put for a window evicts that window's first
    // ticket, which take then no longer finds.
    if (queue.size() == kPerWindow) queue.pop_front();
    const std::uint64_t ticket = next_++;
    queue.emplace_back(ticket, std::move(bytes));
    return ticket;
}

std::optional<Bytes> AnswerTickets::take(std::string_view label, std::uint64_t ticket) {
    std::lock_guard lock(mutex_);
    auto it = held_.find(label);
    if (it == held_.end()) return std::nullopt;
    auto& queue = it->second;
    auto entry = std::find_if(queue.begin(), queue.end(), [&](const auto& e) { return e.first == ticket; });
    if (entry == queue.end()) return std::nullopt;
    Bytes bytes = std::move(entry->second);
    queue.erase(entry);
    return bytes;
}

void AnswerTickets::forget(std::string_view label) {
    std::lock_guard lock(mutex_);
    if (auto it = held_.find(label); it != held_.end()) held_.erase(it);
}

}  // namespace parvel
