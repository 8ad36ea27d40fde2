/*
 * Keeps every window's resources in one map keyed by id under a mutex, with count and byte totals
 * per label for the budget. add registers the label with WindowRelease, so the window's Destroyed
 * event calls release_window, which drops all of that label's entries. find, get and remove answer
 * only for the label that added the id.
 */
#include "shell/resource_table.hpp"

#include <atomic>

namespace parvel {

std::uint64_t next_resource_id() {
    // The counter is one for the whole process and starts at 1, so no table ever hands out 0.
    // fetch_add is atomic, so concurrent callers get distinct ids.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

// When a watched window is destroyed, this table's release_window runs for its label.
ResourceTable::ResourceTable() : release_([this](const std::string& label) { release_window(label); }) {}

std::uint64_t ResourceTable::add(ShellApi& shell, const std::string& label, std::shared_ptr<Resource> resource,
                                 std::size_t bytes) {
    std::uint64_t rid = 0;
    {
        std::lock_guard lock(mutex_);
        // operator[] creates zero totals the first time a label is seen.
        Totals& totals = totals_[label];
        // The byte test subtracts instead of adding, so it cannot overflow while totals.bytes
        // stays within the limit. With 10 bytes of room left, 10 fits and 11 fails. At 4096
        // resources, the next add fails whatever its size.
        if (totals.count >= kResourcesPerWindow || bytes > kResourceBytesPerWindow - totals.bytes) {
            fail("window " + label + " holds too many resources; release some first");
        }
        rid = next_resource_id();
        entries_.emplace(rid, Entry{label, std::move(resource), bytes});
        ++totals.count;
        totals.bytes += bytes;
    }
    // This runs after the lock is dropped, because watching reaches the shell, and the Destroyed
    // handler it installs later locks this same mutex through release_window.
    release_.watch(shell, label);
    return rid;
}

std::shared_ptr<Resource> ResourceTable::find(const std::string& label, std::uint64_t rid) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(rid);
    // Another window's resource is as unknown to this window as one that never existed.
    if (it == entries_.end() || it->second.label != label) return nullptr;
    return it->second.resource;
}

std::shared_ptr<Resource> ResourceTable::remove(const std::string& label, std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(rid);
    // An id held by another window is treated as absent, exactly as in find.
    if (it == entries_.end() || it->second.label != label) return nullptr;
    auto resource = std::move(it->second.resource);
    // The totals exist here because the entry was added under this same label.
    Totals& totals = totals_[label];
    --totals.count;
    totals.bytes -= it->second.bytes;
    entries_.erase(it);
    return resource;
}

void ResourceTable::release_window(const std::string& label) {
    std::vector<std::shared_ptr<Resource>> released;
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.label == label) {
                // Each resource moves into released, so it is destroyed when released leaves
                // scope, after the lock is gone.
                released.push_back(std::move(it->second.resource));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        // Dropping the totals resets the budget, so a later window with the same label starts from
        // zero.
        totals_.erase(label);
    }
    // Destroyed outside the lock: a resource's end may reach other resources.
}

std::size_t ResourceTable::count(const std::string& label) const {
    std::lock_guard lock(mutex_);
    auto it = totals_.find(label);
    // A label never seen, or already released, counts 0.
    return it == totals_.end() ? 0 : it->second.count;
}

std::string ResourceTable::unknown_resource_text(std::uint64_t rid, const std::shared_ptr<Resource>& held,
                                                 std::string_view wanted) {
    // A non-null held means the window has this id but the cast to the wanted type failed, so it
    // is the wrong kind. Null means the id is unknown or belongs to another window.
    if (held) {
        return "resource " + std::to_string(rid) + " is of kind " + std::string(held->kind_name()) + ", not " +
               std::string(wanted);
    }
    return "unknown resource id " + std::to_string(rid);
}

}  // namespace parvel
