#pragma once
// A process-wide service that the application installs at start-up and tests replace. Reads and
// replacements take a lock; a caller keeps the service it got while another one is installed.
#include <memory>
#include <mutex>

namespace parvel {

template <class T>
class InstalledService {
public:
    // Makes the service used while none is installed; without one, an uninstalled service is null.
    using Fallback = std::shared_ptr<T> (*)();

    constexpr explicit InstalledService(Fallback fallback = nullptr) : fallback_(fallback) {}

    std::shared_ptr<T> get() {
        std::lock_guard lock(mutex_);
        if (!service_ && fallback_ != nullptr) service_ = fallback_();
        return service_;
    }

    void install(std::shared_ptr<T> service) {
        std::lock_guard lock(mutex_);
        service_ = std::move(service);
    }

private:
    std::mutex mutex_;
    std::shared_ptr<T> service_;
    Fallback fallback_;
};

}  // namespace parvel
