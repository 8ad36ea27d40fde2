/*
 * Provides an in-memory Clipboard for tests: a mutex-guarded list of (format, bytes) pairs in
 * placement order, plus a Session that works on it. open hands out one session at a time and
 * refuses while one is open or hold is set; the session's close, also run by its destructor,
 * clears open_. A session may only place data after a successful empty. The fail_* and
 * override_registration switches make empty, set_data or register_format fail as a system
 * clipboard can.
 */
#include "platform/memory_clipboard.hpp"

#include <algorithm>

namespace parvel::platform {

class MemoryClipboard::Session : public ClipboardSession {
  public:
    explicit Session(MemoryClipboard& owner) : owner_(owner) {}
    ~Session() override { close(); }

    bool empty() override {
        std::lock_guard lock(owner_.mutex_);
        // The formats stay untouched and emptied_ stays false, so this session's later set_data
        // calls fail too.
        if (owner_.fail_empty_) return false;
        owner_.formats_.clear();
        emptied_ = true;
        return true;
    }

    bool set_data(ClipboardFormat format, MovableBlock block) override {
        std::lock_guard lock(owner_.mutex_);
        // Placing before a successful empty in this session is refused.
        if (!emptied_ || owner_.failing_formats_.contains(format)) return false;
        owner_.put_locked(format, std::move(block).take());
        return true;
    }

    std::optional<MovableBlock> get_data(ClipboardFormat format) override {
        std::lock_guard lock(owner_.mutex_);
        for (const auto& [id, bytes] : owner_.formats_) {
            // put_locked keeps at most one entry per id, so the first match is the only one.
            if (id == format) return MovableBlock::holding(bytes);
        }
        return std::nullopt;
    }

    bool close() override {
        // closed_ keeps a second close, such as the one the destructor runs after an explicit
        // close, from clearing open_ for a session opened since.
        if (closed_) return true;
        closed_ = true;
        std::lock_guard lock(owner_.mutex_);
        owner_.open_ = false;
        return true;
    }

  private:
    MemoryClipboard& owner_;
    bool emptied_ = false;
    bool closed_ = false;
};

ClipboardFormat MemoryClipboard::register_format(std::string_view name) {
    {
        std::lock_guard lock(mutex_);
        // Overrides are checked under the lock; registry_ is then used after the lock is released.
        if (auto it = registration_overrides_.find(name); it != registration_overrides_.end()) {
            return it->second;
        }
    }
    return registry_.register_name(name);
}

std::unique_ptr<ClipboardSession> MemoryClipboard::open() {
    std::lock_guard lock(mutex_);
    // Gives nullptr while another session is open or the clipboard is held.
    if (open_ || held_) return nullptr;
    open_ = true;
    return std::make_unique<Session>(*this);
}

void MemoryClipboard::hold(bool held) {
    std::lock_guard lock(mutex_);
    held_ = held;
}

void MemoryClipboard::fail_empty(bool fail) {
    std::lock_guard lock(mutex_);
    fail_empty_ = fail;
}

void MemoryClipboard::fail_placing(ClipboardFormat format) {
    std::lock_guard lock(mutex_);
    failing_formats_.insert(format);
}

void MemoryClipboard::override_registration(std::string name, ClipboardFormat id) {
    std::lock_guard lock(mutex_);
    registration_overrides_.insert_or_assign(std::move(name), id);
}

void MemoryClipboard::put(ClipboardFormat format, ClipboardBytes bytes) {
    std::lock_guard lock(mutex_);
    put_locked(format, std::move(bytes));
}

void MemoryClipboard::put_locked(ClipboardFormat format, ClipboardBytes bytes) {
    auto same = [format](const auto& entry) { return entry.first == format; };
    // Remove, then append: replacing a format moves it to the end of the order. With A, B placed,
    // putting A again gives B, A.
    formats_.erase(std::remove_if(formats_.begin(), formats_.end(), same), formats_.end());
    formats_.emplace_back(format, std::move(bytes));
}

void MemoryClipboard::clear() {
    std::lock_guard lock(mutex_);
    formats_.clear();
}

std::vector<std::pair<ClipboardFormat, ClipboardBytes>> MemoryClipboard::formats() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock.
    return formats_;
}

std::optional<ClipboardBytes> MemoryClipboard::data(ClipboardFormat format) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, bytes] : formats_) {
        if (id == format) return bytes;
    }
    return std::nullopt;
}

bool MemoryClipboard::is_open() const {
    std::lock_guard lock(mutex_);
    return open_;
}

}  // namespace parvel::platform
