#pragma once
// The stores of the whole process: one in-memory store per file, however many windows opened
// it, and the handles (resource ids) through which each window reaches them. A handle belongs to
// the window that opened it; a store leaves memory when its last handle closes, after its
// changes have reached the file.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "plugins/store/kv_store.hpp"
#include "plugins/store/save_scheduler.hpp"

namespace parvel {

// How long after the last change through an automatically saving handle the file is written;
// changes within that time share one write. A store that keeps changing is still written at
// least once per kAutoSaveMaxWait.
inline constexpr std::chrono::milliseconds kAutoSaveDelay{100};
inline constexpr std::chrono::milliseconds kAutoSaveMaxWait{1000};

class StoreRegistry {
  public:
    StoreRegistry(std::filesystem::path data_dir, StoreEmit emit,
                  std::unique_ptr<SaveScheduler> scheduler = std::make_unique<TimerThread>());
    ~StoreRegistry();
    StoreRegistry(const StoreRegistry&) = delete;
    StoreRegistry& operator=(const StoreRegistry&) = delete;

    // Opens the store of a path relative to the data folder (reusing the one in memory) and
    // answers a new handle. Throws CommandError for a refused path or an unreadable file.
    std::uint64_t load(const std::string& label, std::string_view path, bool auto_save);
    // A handle that the window already holds on the path, if any.
    std::optional<std::uint64_t> loaded(const std::string& label, std::string_view path) const;

    // The store behind a handle of the window; throws CommandError for any other id.
    std::shared_ptr<KvStore> store_of(const std::string& label, std::uint64_t rid) const;

    // Changes through a handle; an automatically saving handle schedules the write.
    void set(const std::string& label, std::uint64_t rid, const std::string& key, Json value);
    KvStore::ConditionalSet set_if_revision(const std::string& label, std::uint64_t rid,
                                            const std::string& key, Json value,
                                            std::uint64_t expected);
    bool erase(const std::string& label, std::uint64_t rid, const std::string& key);
    void clear(const std::string& label, std::uint64_t rid);
    void reload(const std::string& label, std::uint64_t rid);
    void save(const std::string& label, std::uint64_t rid);

    void close(const std::string& label, std::uint64_t rid);
    // The same, answering false for a handle the window does not hold.
    bool release(const std::string& label, std::uint64_t rid);
    // Closes every handle of a window that went away.
    void release_window(const std::string& label);
    // Writes every changed store now (at exit, before a restart); failures are dropped.
    void flush_all();

    size_t loaded_store_count() const;

  private:
    struct Handle {
        std::string label;
        std::shared_ptr<KvStore> store;
        bool auto_save;
    };
    struct Loaded {
        std::shared_ptr<KvStore> store;
        size_t handles = 0;
    };
    Handle handle_of(const std::string& label, std::uint64_t rid) const;
    void changed(const Handle& handle);
    // With mutex_ held.
    void close_locked(std::map<std::uint64_t, Handle>::iterator handle);

    const std::filesystem::path data_dir_;
    const StoreEmit emit_;

    mutable std::mutex mutex_;
    std::map<std::string, Loaded> stores_;
    std::map<std::uint64_t, Handle> handles_;

    // Declared last so it is destroyed first: its thread stops before the stores go away.
    std::unique_ptr<SaveScheduler> scheduler_;
};

}  // namespace parvel
