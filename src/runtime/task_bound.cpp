/*
 * Counts admitted tasks per caller under a mutex. Each Ticket holds a shared pointer to the bound,
 * so the bound outlives its tickets, and destroying a ticket gives its slot back.
 */
#include "runtime/task_bound.hpp"

namespace parvel {

TaskBound::Ticket::Ticket(std::shared_ptr<TaskBound> bound, std::string caller)
    : bound_(std::move(bound)), caller_(std::move(caller)) {}

TaskBound::Ticket::~Ticket() {
    if (bound_) bound_->release(caller_);
}

std::shared_ptr<TaskBound> TaskBound::create(std::size_t limit) {
    return std::shared_ptr<TaskBound>(new TaskBound(limit));
}

std::optional<TaskBound::Ticket> TaskBound::admit(const std::string& caller) {
    std::lock_guard lock(mutex_);
    std::size_t& count = in_flight_[caller];
    if (count >= limit_) return std::nullopt;
    ++count;
    return Ticket(shared_from_this(), caller);
}

void TaskBound::release(const std::string& caller) {
    std::lock_guard lock(mutex_);
    auto it = in_flight_.find(caller);
    if (it == in_flight_.end()) return;
    // Reaching zero erases the caller, so the map holds only callers with tasks in flight.
    if (--it->second == 0) in_flight_.erase(it);
}

}  // namespace parvel
