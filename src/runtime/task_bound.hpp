#pragma once
// A bound on the tasks one caller has in flight, so that no page can take every thread of the
// runtime: a task is admitted with a ticket, and its slot frees when the ticket goes.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace parvel {

class TaskBound : public std::enable_shared_from_this<TaskBound> {
public:
    class Ticket {
    public:
        Ticket(std::shared_ptr<TaskBound> bound, std::string caller);
        Ticket(Ticket&&) noexcept = default;
        Ticket& operator=(Ticket&&) = delete;
        ~Ticket();

    private:
        std::shared_ptr<TaskBound> bound_;
        std::string caller_;
    };

    static std::shared_ptr<TaskBound> create(std::size_t limit);

    // A ticket while the caller has fewer than `limit` tasks in flight; nothing once it has.
    std::optional<Ticket> admit(const std::string& caller);
    std::size_t limit() const { return limit_; }

private:
    explicit TaskBound(std::size_t limit) : limit_(limit) {}
    void release(const std::string& caller);

    const std::size_t limit_;
    std::mutex mutex_;
    std::map<std::string, std::size_t, std::less<>> in_flight_;
};

}  // namespace parvel
