#pragma once
// One store file held in memory and shared by every window that opened it. Each change is
// announced to the other windows that hold a handle on the store; the writer already knows.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kit/json_write.hpp"
#include "plugins/store/save_scheduler.hpp"
#include "plugins/store/store_file.hpp"

namespace parvel {

// Delivers an event to the window with the label.
using StoreEmit =
    std::function<void(const std::string& label, std::string_view event, const Json& payload)>;

// How long after a failed automatic save it is tried again.
inline constexpr std::chrono::milliseconds kAutoSaveRetryDelay{2000};

class KvStore : public std::enable_shared_from_this<KvStore> {
  public:
    // `path` is relative to `data_dir`, as the pages spell it.
    KvStore(std::string path, std::filesystem::path data_dir, StoreFileContent content,
            StoreEmit emit);

    const std::string& path() const { return path_; }

    // The windows that hear about changes: one entry per handle.
    void add_handle(const std::string& label, std::uint64_t rid);
    void remove_handle(const std::string& label, std::uint64_t rid);

    std::optional<Json> get(const std::string& key) const;
    // A key's value with its revision: the number of changes of the key since the store was
    // loaded, so a window can write back only if nobody changed the key in between.
    struct Revisioned {
        std::optional<Json> value;
        std::uint64_t revision = 0;
    };
    Revisioned get_with_revision(const std::string& key) const;
    bool has(const std::string& key) const;
    std::vector<std::string> keys() const;
    Json values() const;   // array, in key order
    Json entries() const;  // array of [key, value] pairs
    size_t length() const;

    // Mutations; `writer` is the label of the window that made the change.
    void set(const std::string& writer, const std::string& key, Json value);
    // Sets the key only when its revision is still `expected`; answers whether it did and the
    // key's revision afterwards.
    struct ConditionalSet {
        bool ok = false;
        std::uint64_t revision = 0;
    };
    ConditionalSet set_if_revision(const std::string& writer, const std::string& key, Json value,
                                   std::uint64_t expected);
    bool erase(const std::string& writer, const std::string& key);  // whether the key existed
    void clear(const std::string& writer);
    // Reads the file again (throws CommandError and keeps the content when that fails).
    void reload(const std::string& writer);

    // Writes the content unless the file already holds it: nothing changed since the last save,
    // or a save that started after this call wrote it (overlapping saves are merged).
    // A store without a file gets one, and the first one its folder. Throws CommandError.
    void save();
    // Writes the content when it changed since the last save; a store that never had a file and
    // is empty needs none. Writes only into a folder that exists. Throws CommandError.
    void flush();
    bool dirty() const;
    // Saves `delay` after the last of a run of requests, but no later than `max_wait` after the
    // first, so a store that keeps changing is still written. All requests of a run share one
    // write; one that fails is tried again every kAutoSaveRetryDelay until it lands or its
    // folder is gone.
    void request_autosave(SaveScheduler& scheduler, std::chrono::milliseconds delay,
                          std::chrono::milliseconds max_wait);

  private:
    struct Change {
        std::string key;
        const Json* value;  // into data_; null when the key was removed
    };
    // Called with mutex_ held, so that every window sees the changes in the order they were made.
    void record_changes(const std::string& writer, const std::vector<Change>& changes);
    void announce(const std::string& writer, const std::vector<Change>& changes) const;
    void set_locked(const std::string& writer, const std::string& key, Json value);
    std::uint64_t revision_locked(const std::string& key) const;
    bool folder_exists() const;
    void report_save(bool ok, const std::string& error);
    void write(bool create_missing);
    void run_autosave(SaveScheduler& scheduler);
    void schedule_autosave_locked(SaveScheduler& scheduler);

    const std::string path_;
    const std::filesystem::path data_dir_;
    const StoreEmit emit_;

    mutable std::mutex mutex_;
    Json data_;
    // Only keys changed since the load are listed; the others are at revision 0.
    std::map<std::string, std::uint64_t, std::less<>> revisions_;
    // Every change counts one up; the file holds the content of `saved_generation_`
    // (with no file at all, an empty store counts as saved).
    std::int64_t generation_ = 0;
    std::int64_t saved_generation_ = 0;
    bool on_disk_ = false;
    bool autosave_pending_ = false;
    std::chrono::steady_clock::time_point autosave_first_request_;
    std::chrono::steady_clock::time_point autosave_due_;
    bool last_save_ok_ = true;
    std::map<std::string, std::set<std::uint64_t>> handles_;

    // One writer of the file at a time.
    std::mutex save_mutex_;
};

}  // namespace parvel
