/*
 * Keeps the process's stores keyed by checked path and the handles keyed by resource id, both
 * under mutex_. load checks the path, reads the file once per path and counts handles. Every
 * change goes through handle_of, which refuses another window's id, and may then schedule an
 * autosave. Closing a handle lowers the count, and the last close flushes the store and forgets
 * it. flush_all writes every store without holding the lock.
 */
#include "plugins/store/store_registry.hpp"

#include "kit/error.hpp"
#include "plugins/store/messages.hpp"
#include "plugins/store/store_path.hpp"
#include "platform/durable_file.hpp"
#include "shell/resource_table.hpp"

namespace parvel {

StoreRegistry::StoreRegistry(std::filesystem::path data_dir, StoreEmit emit,
                             std::unique_ptr<SaveScheduler> scheduler)
    : data_dir_(std::move(data_dir)), emit_(std::move(emit)), scheduler_(std::move(scheduler)) {}

StoreRegistry::~StoreRegistry() = default;

std::uint64_t StoreRegistry::load(const std::string& label, std::string_view path, bool auto_save) {
    // The path is checked before locking, and the checked spelling is the map key, so each file
    // has one entry.
    auto checked = check_store_path(path);
    if (!checked) fail(checked.error());
    std::lock_guard lock(mutex_);
    auto found = stores_.find(*checked);
    if (found == stores_.end()) {
        const std::string action = store_text::load_action(*checked);
        // The data folder is ensured and the file read only for a path not yet in memory. A
        // failure here leaves stores_ unchanged.
        platform::ensure_private_directory(data_dir_,
                                           with_cause(action, store_text::kDataDirAction));
        StoreFileContent content =
            read_store_file(confined_store_file(data_dir_, *checked, action), *checked, action);
        auto store = std::make_shared<KvStore>(*checked, data_dir_, std::move(content), emit_);
        found = stores_.emplace(*checked, Loaded{std::move(store)}).first;
    }
    const std::uint64_t rid = next_resource_id();
    // The count on Loaded and the entry in handles_ must move together. close_locked relies on the
    // count reaching zero exactly when the last handle goes.
    found->second.handles += 1;
    found->second.store->add_handle(label, rid);
    handles_.emplace(rid, Handle{label, found->second.store, auto_save});
    return rid;
}

std::optional<std::uint64_t> StoreRegistry::loaded(const std::string& label,
                                                   std::string_view path) const {
    auto checked = check_store_path(path);
    if (!checked) fail(checked.error());
    std::lock_guard lock(mutex_);
    for (const auto& [rid, handle] : handles_) {
        if (handle.label == label && handle.store->path() == *checked) return rid;
    }
    return std::nullopt;
}

StoreRegistry::Handle StoreRegistry::handle_of(const std::string& label, std::uint64_t rid) const {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(rid);
    // Another window's handle is as unknown to this window as one that never existed.
    if (it == handles_.end() || it->second.label != label) fail(store_text::invalid_handle(rid));
    // A copy is answered, so the caller keeps the store alive through its shared_ptr after the
    // lock is let go.
    return it->second;
}

std::shared_ptr<KvStore> StoreRegistry::store_of(const std::string& label,
                                                 std::uint64_t rid) const {
    return handle_of(label, rid).store;
}

void StoreRegistry::changed(const Handle& handle) {
    // Handles opened without autoSave change the store but leave writing to save, close or exit.
    if (handle.auto_save)
        handle.store->request_autosave(*scheduler_, kAutoSaveDelay, kAutoSaveMaxWait);
}

void StoreRegistry::set(const std::string& label, std::uint64_t rid, const std::string& key,
                        Json value) {
    const Handle handle = handle_of(label, rid);
    handle.store->set(label, key, std::move(value));
    changed(handle);
}

KvStore::ConditionalSet StoreRegistry::set_if_revision(const std::string& label, std::uint64_t rid,
                                                       const std::string& key, Json value,
                                                       std::uint64_t expected) {
    const Handle handle = handle_of(label, rid);
    const auto result = handle.store->set_if_revision(label, key, std::move(value), expected);
    if (result.ok) changed(handle);
    return result;
}

bool StoreRegistry::erase(const std::string& label, std::uint64_t rid, const std::string& key) {
    const Handle handle = handle_of(label, rid);
    const bool existed = handle.store->erase(label, key);
    if (existed) changed(handle);
    return existed;
}

void StoreRegistry::clear(const std::string& label, std::uint64_t rid) {
    const Handle handle = handle_of(label, rid);
    handle.store->clear(label);
    changed(handle);
}

// Reload schedules no save, even through an auto-saving handle.
void StoreRegistry::reload(const std::string& label, std::uint64_t rid) {
    handle_of(label, rid).store->reload(label);
}

void StoreRegistry::save(const std::string& label, std::uint64_t rid) {
    handle_of(label, rid).store->save();
}

void StoreRegistry::close(const std::string& label, std::uint64_t rid) {
    // Unlike release, an unknown or foreign id is an error for the page.
    if (!release(label, rid)) fail(store_text::invalid_handle(rid));
}

bool StoreRegistry::release(const std::string& label, std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(rid);
    if (it == handles_.end() || it->second.label != label) return false;
    close_locked(it);
    return true;
}

void StoreRegistry::release_window(const std::string& label) {
    std::lock_guard lock(mutex_);
    for (auto it = handles_.begin(); it != handles_.end();) {
        // next is taken first because close_locked erases the current entry.
        auto next = std::next(it);
        if (it->second.label == label) close_locked(it);
        it = next;
    }
}

void StoreRegistry::close_locked(std::map<std::uint64_t, Handle>::iterator handle) {
    // The store pointer is copied before the erase, which destroys the Handle that holds it.
    auto store = handle->second.store;
    store->remove_handle(handle->second.label, handle->first);
    handles_.erase(handle);
    auto loaded = stores_.find(store->path());
    // With two windows on one path, for example, the first close leaves the count at 1 and
    // returns; the second brings it to 0 and flushes.
    if (--loaded->second.handles > 0) return;
    // Written while the registry is locked, so that nobody loads the older file meanwhile. A
    // store whose write failed stays in memory: a later load finds its changes, and the exit
    // flush tries again.
    try {
        store->flush();
        stores_.erase(loaded);
    } catch (const CommandError&) {
    }
}

void StoreRegistry::flush_all() {
    // Copies the shared_ptrs under the lock, then flushes without it. Slow writes then do not
    // block commands, and stores closed meanwhile stay alive.
    std::vector<std::shared_ptr<KvStore>> stores;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [path, loaded] : stores_) stores.push_back(loaded.store);
    }
    for (const auto& store : stores) {
        try {
            store->flush();
        } catch (const CommandError&) {
            // Nothing more can be done for it at this point.
        }
    }
}

size_t StoreRegistry::loaded_store_count() const {
    std::lock_guard lock(mutex_);
    return stores_.size();
}

}  // namespace parvel
