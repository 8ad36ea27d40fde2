#pragma once
// What a page holds of the shell by number (images, menus and their items, tray icons): each
// resource id names one resource of the window that made it, and no other window can reach it.
// Ids are unique in the process across every kind, the store's and the updater's handles
// included, so releasing one never meets a resource of another kind by chance.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kit/error.hpp"
#include "shell/window_release.hpp"

namespace parvel {

class ShellApi;

// A new id, never given before in this process.
std::uint64_t next_resource_id();

class Resource {
public:
    virtual ~Resource() = default;
    // What errors call this kind ("image", "menu"); each kind also names itself as T::kKind.
    virtual std::string_view kind_name() const = 0;
};

// A window may hold this many resources and this many bytes of them at once: a page that keeps
// making images cannot take the machine's memory.
inline constexpr std::size_t kResourcesPerWindow = 4096;
inline constexpr std::size_t kResourceBytesPerWindow = std::size_t(1) << 30;

class ResourceTable {
public:
    ResourceTable();

    // Holds the resource for the window `label` and answers its id; `bytes` counts against the
    // window's budget. Fails when the window holds as much as it may. A window's resources are
    // released when it is destroyed.
    std::uint64_t add(ShellApi& shell, const std::string& label, std::shared_ptr<Resource> resource,
                      std::size_t bytes = 0);

    // The window's resource of that id, of type T; fails for an id the window does not hold or
    // of another kind.
    template <class T>
    std::shared_ptr<T> get(const std::string& label, std::uint64_t rid) const {
        auto held = find(label, rid);
        auto typed = std::dynamic_pointer_cast<T>(held);
        if (!typed) fail(unknown_resource_text(rid, held, T::kKind));
        return typed;
    }
    // The same without failing: null for an id the window does not hold.
    std::shared_ptr<Resource> find(const std::string& label, std::uint64_t rid) const;

    // Lets go of the window's resource; null when the window holds no such id.
    std::shared_ptr<Resource> remove(const std::string& label, std::uint64_t rid);
    // Lets go of everything the window holds.
    void release_window(const std::string& label);
    std::size_t count(const std::string& label) const;

    static std::string unknown_resource_text(std::uint64_t rid, const std::shared_ptr<Resource>& held,
                                             std::string_view wanted);

private:
    struct Entry {
        std::string label;
        std::shared_ptr<Resource> resource;
        std::size_t bytes = 0;
    };
    struct Totals {
        std::size_t count = 0;
        std::size_t bytes = 0;
    };

    mutable std::mutex mutex_;
    std::map<std::uint64_t, Entry> entries_;
    std::map<std::string, Totals, std::less<>> totals_;
    WindowRelease release_;
};

}  // namespace parvel
