/*
 * Holds one store's JSON object in memory under mutex_. Each change bumps a per-key revision and a
 * store-wide generation, and is announced to the handle-holding windows other than the writer.
 * Writing to disk is separate: save and flush both go through write. write compares generation_
 * with saved_generation_, lets only one writer through at a time via save_mutex_, and writes the
 * file outside mutex_. reload holds save_mutex_ too, so it cannot interleave with a write.
 * Autosave batches requests into one timer on a SaveScheduler and retries failed writes.
 */
#include "plugins/store/kv_store.hpp"

#include <algorithm>

#include "kit/error.hpp"
#include "plugins/store/messages.hpp"
#include "plugins/store/store_path.hpp"

namespace parvel {

KvStore::KvStore(std::string path, std::filesystem::path data_dir, StoreFileContent content,
                 StoreEmit emit)
    : path_(std::move(path)),
      data_dir_(std::move(data_dir)),
      emit_(std::move(emit)),
      data_(std::move(content.data)),
      on_disk_(content.on_disk) {}

// A window may hold several handles. The set keeps each resource id, and the label stays listed
// until its last id is removed.
void KvStore::add_handle(const std::string& label, std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    handles_[label].insert(rid);
}

void KvStore::remove_handle(const std::string& label, std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(label);
    if (it == handles_.end()) return;
    it->second.erase(rid);
    if (it->second.empty()) handles_.erase(it);
}

std::optional<Json> KvStore::get(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = data_.find(key);
    if (it == data_.end()) return std::nullopt;
    return *it;
}

KvStore::Revisioned KvStore::get_with_revision(const std::string& key) const {
    std::lock_guard lock(mutex_);
    // Value and revision are read under one lock, so they belong together. A key unchanged since
    // the load has revision 0, whether or not it exists.
    Revisioned out{std::nullopt, revision_locked(key)};
    if (auto it = data_.find(key); it != data_.end()) out.value = *it;
    return out;
}

std::uint64_t KvStore::revision_locked(const std::string& key) const {
    auto it = revisions_.find(key);
    return it == revisions_.end() ? 0 : it->second;
}

bool KvStore::has(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return data_.contains(key);
}

std::vector<std::string> KvStore::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(data_.size());
    for (const auto& [key, value] : data_.items()) out.push_back(key);
    return out;
}

Json KvStore::values() const {
    std::lock_guard lock(mutex_);
    Json out = Json::array();
    for (const auto& [key, value] : data_.items()) out.push_back(value);
    return out;
}

Json KvStore::entries() const {
    std::lock_guard lock(mutex_);
    Json out = Json::array();
    for (const auto& [key, value] : data_.items()) out.push_back(Json::array({key, value}));
    return out;
}

size_t KvStore::length() const {
    std::lock_guard lock(mutex_);
    return data_.size();
}

void KvStore::set(const std::string& writer, const std::string& key, Json value) {
    std::lock_guard lock(mutex_);
    set_locked(writer, key, std::move(value));
}

KvStore::ConditionalSet KvStore::set_if_revision(const std::string& writer, const std::string& key,
                                                 Json value, std::uint64_t expected) {
    std::lock_guard lock(mutex_);
    // Compare-and-set. Example: a window reads revision 3, another window then writes (revision
    // 4), and this call with expected 3 changes nothing and answers false with 4, so the caller
    // can read again.
    const std::uint64_t current = revision_locked(key);
    if (current != expected) return {false, current};
    set_locked(writer, key, std::move(value));
    return {true, revision_locked(key)};
}

void KvStore::set_locked(const std::string& writer, const std::string& key, Json value) {
    // data_[key] creates a missing member. Setting an equal value still bumps the revision and is
    // announced. The pointer to the slot is used by record_changes before the lock is released.
    Json& slot = data_[key];
    slot = std::move(value);
    ++generation_;
    record_changes(writer, {{key, &slot}});
}

bool KvStore::erase(const std::string& writer, const std::string& key) {
    std::lock_guard lock(mutex_);
    // A missing key changes nothing: no generation, no revision and no event.
    if (data_.erase(key) == 0) return false;
    ++generation_;
    record_changes(writer, {{key, nullptr}});
    return true;
}

void KvStore::clear(const std::string& writer) {
    std::lock_guard lock(mutex_);
    // An empty store is left alone, so clearing it does not make it dirty.
    if (data_.empty()) return;
    std::vector<Change> changes;
    for (const auto& [key, value] : data_.items()) changes.push_back({key, nullptr});
    data_ = Json::object();
    ++generation_;
    record_changes(writer, changes);
}

void KvStore::reload(const std::string& writer) {
    // A write in flight would otherwise land after the read and leave file and memory apart.
    std::lock_guard writing(save_mutex_);
    // The file is read before mutex_ is taken, so memory readers are not blocked. If the read
    // throws, data_ is untouched.
    const std::string action = store_text::reload_action(path_);
    StoreFileContent content =
        read_store_file(confined_store_file(data_dir_, path_, action), path_, action);

    std::lock_guard lock(mutex_);
    std::vector<Change> changes;
    // Diffs old content against new. Keys that are gone are announced as removed; new or differing
    // keys are announced with their new value. Unchanged keys get neither an event nor a revision
    // bump.
    for (const auto& [key, value] : data_.items()) {
        if (!content.data.contains(key)) changes.push_back({key, nullptr});
    }
    for (const auto& [key, value] : content.data.items()) {
        auto old = data_.find(key);
        if (old == data_.end() || *old != value) changes.push_back({key, &value});
    }
    // The pointers into the new content stay valid: moving a JSON object keeps its members.
    data_ = std::move(content.data);
    on_disk_ = content.on_disk;
    // Memory now equals the file, so saved_generation_ catches up with the bumped generation and
    // the store is not dirty.
    saved_generation_ = ++generation_;
    record_changes(writer, changes);
}

void KvStore::record_changes(const std::string& writer, const std::vector<Change>& changes) {
    for (const auto& change : changes) ++revisions_[change.key];
    announce(writer, changes);
}

void KvStore::announce(const std::string& writer, const std::vector<Change>& changes) const {
    // Each other window gets one event per change. resourceId is its smallest handle id; begin()
    // is always valid because remove_handle erases a label together with its last id.
    for (const auto& [label, rids] : handles_) {
        if (label == writer) continue;
        for (const auto& change : changes) {
            emit_(label, store_text::kChangeEvent,
                  Json{{"path", path_},
                       {"resourceId", *rids.begin()},
                       {"key", change.key},
                       {"exists", change.value != nullptr},
                       {"value", change.value ? *change.value : Json(nullptr)}});
        }
    }
}

void KvStore::save() {
    // Creates a file that is missing, and on the first write also its folder.
    write(true);
}

void KvStore::flush() {
    // Never creates a folder; a store without a file is written only into a folder that already
    // exists.
    write(false);
}

bool KvStore::dirty() const {
    std::lock_guard lock(mutex_);
    return saved_generation_ < generation_;
}

// The generation to reach is read before waiting on save_mutex_. If a write that finished
// meanwhile saved at least that generation, this one returns without writing; that is how
// overlapping saves merge.
void KvStore::write(bool create_missing) {
    std::int64_t wanted;
    {
        std::lock_guard lock(mutex_);
        wanted = generation_;
    }
    std::lock_guard writing(save_mutex_);
    std::string text;
    std::int64_t generation;
    bool make_folders;
    {
        std::lock_guard lock(mutex_);
        // An up-to-date store is still written by save when it has no file yet, so save always
        // leaves a file behind.
        if (saved_generation_ >= wanted && (on_disk_ || !create_missing)) return;
        // Emptied before its file was ever written (a creation given up): no file is needed.
        if (!create_missing && !on_disk_ && data_.empty()) {
            // Counted as saved, so dirty() turns false with no file written.
            saved_generation_ = std::max(saved_generation_, generation_);
            return;
        }
        // A file never written waits for the save of whoever creates it to make its folder; a
        // store opened for a project deleted meanwhile never gets one.
        if (!create_missing && !on_disk_ && !folder_exists()) return;
        // The text and its generation are taken together. The write itself runs without mutex_, so
        // changes made meanwhile leave the store dirty again.
        text = store_file_text(data_);
        generation = generation_;
        // Only the first save of a file, asked for by whoever creates it (a project's creation),
        // makes its folder. A folder removed since (a deleted project) is never made again.
        make_folders = create_missing && !on_disk_;
    }
    const std::string action = store_text::save_action(path_);
    try {
        // On failure the status is reported and the error rethrown. saved_generation_ and on_disk_
        // stay as they were, so the store stays dirty.
        write_store_file(confined_store_file(data_dir_, path_, action), text, action, make_folders);
    } catch (const CommandError& e) {
        report_save(false, e.what());
        throw;
    }
    {
        std::lock_guard lock(mutex_);
        saved_generation_ = std::max(saved_generation_, generation);
        on_disk_ = true;
    }
    report_save(true, {});
}

bool KvStore::folder_exists() const {
    std::error_code ec;
    // The folder is data_dir_ joined with the parent of the store path; an error while checking
    // counts as no folder.
    return std::filesystem::is_directory(data_dir_ / std::filesystem::path(path_).parent_path(), ec);
}

void KvStore::report_save(bool ok, const std::string& error) {
    std::lock_guard lock(mutex_);
    // Only transitions are announced: a run of failures sends one event, and the first success
    // after it sends one more. last_save_ok_ starts true, so successes alone send nothing.
    if (ok == last_save_ok_) return;
    last_save_ok_ = ok;
    const Json payload{{"path", path_}, {"ok", ok}, {"error", ok ? Json(nullptr) : Json(error)}};
    // Sent to every window holding a handle, the writer included.
    for (const auto& [label, rids] : handles_) emit_(label, store_text::kSaveStatusEvent, payload);
}

void KvStore::request_autosave(SaveScheduler& scheduler, std::chrono::milliseconds delay,
                               std::chrono::milliseconds max_wait) {
    std::lock_guard lock(mutex_);
    const auto now = scheduler.now();
    // The first request of a run records its time and arms the one timer; later requests only move
    // the due time, which run_autosave checks again.
    if (!autosave_pending_) {
        autosave_pending_ = true;
        autosave_first_request_ = now;
        autosave_due_ = now + delay;
        schedule_autosave_locked(scheduler);
        return;
    }
    // Example: delay 500 ms, max_wait 2000 ms, requests at 0, 400, 800 ... ms. The due time moves
    // to 900, 1300 and so on, but a request at 1600 gives min(2100, 2000) = 2000.
    autosave_due_ = std::min(now + delay, autosave_first_request_ + max_wait);
}

void KvStore::schedule_autosave_locked(SaveScheduler& scheduler) {
    // Rounded up to whole milliseconds so the timer never fires before the due time; clamped at 0
    // once the due time has passed.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(autosave_due_ - scheduler.now());
    scheduler.run_after(std::max(wait, std::chrono::milliseconds(0)),
                        [weak = weak_from_this(), &scheduler] {
                            if (auto self = weak.lock()) self->run_autosave(scheduler);
                        });
}

void KvStore::run_autosave(SaveScheduler& scheduler) {
    {
        std::lock_guard lock(mutex_);
        // A later request moved the save on.
        if (scheduler.now() < autosave_due_) {
            schedule_autosave_locked(scheduler);
            return;
        }
        // Cleared before the write, so a change made during it starts a new run with its own
        // timer.
        autosave_pending_ = false;
    }
    try {
        // flush rather than save, so an autosave never creates a file's folder.
        flush();
    } catch (const CommandError&) {
        // The windows holding the store hear about it through the save-status event. Tried again
        // until it lands (space freed on a full disk), so that no change waits for another one;
        // but not once its folder is gone (its project deleted): nothing of it may land there.
        if (!folder_exists()) return;
        std::lock_guard lock(mutex_);
        if (autosave_pending_) return;  // a change meanwhile asked for its own save
        autosave_pending_ = true;
        autosave_first_request_ = scheduler.now();
        // The retry counts as a new run, due kAutoSaveRetryDelay from now.
        autosave_due_ = autosave_first_request_ + kAutoSaveRetryDelay;
        schedule_autosave_locked(scheduler);
    }
}

}  // namespace parvel
