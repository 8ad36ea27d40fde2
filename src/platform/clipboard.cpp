/*
 * Clipboard helpers. MovableBlock allocation turns allocation failure into an empty optional.
 * FormatRegistry gives each registered name a stable id inside a bounded range. The process-wide
 * backend is an in-memory clipboard by default and can be replaced with set_clipboard_backend.
 */
#include "platform/clipboard.hpp"

#include <new>

#include "kit/installed_service.hpp"
#include "platform/memory_clipboard.hpp"

namespace parvel::platform {

bool is_registered_format(ClipboardFormat format) {
    // Both bounds are inclusive.
    return format >= kFirstRegisteredFormat && format <= kLastRegisteredFormat;
}

std::optional<MovableBlock> MovableBlock::allocate(std::size_t size) {
    // bad_alloc, and length_error for sizes beyond the container maximum, both become nullopt.
    try {
        return MovableBlock(ClipboardBytes(size));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}

MovableBlock MovableBlock::holding(ClipboardBytes bytes) {
    return MovableBlock(std::move(bytes));
}

ClipboardFormat FormatRegistry::register_name(std::string_view name) {
    // 0 signals that no id was given, both here for an empty name and below when the range is used
    // up.
    if (name.empty()) return 0;
    std::lock_guard lock(mutex_);
    if (auto it = ids_.find(name); it != ids_.end()) return it->second;
    // Ids follow the order of first registration: the first name gets kFirstRegisteredFormat, the
    // next one more. Entries are never removed, so ids_.size() counts the ids already issued.
    const auto id = static_cast<ClipboardFormat>(kFirstRegisteredFormat + ids_.size());
    if (id > kLastRegisteredFormat) return 0;
    ids_.emplace(std::string(name), id);
    names_.emplace(id, std::string(name));
    return id;
}

std::optional<std::string> FormatRegistry::name_of(ClipboardFormat format) const {
    std::lock_guard lock(mutex_);
    auto it = names_.find(format);
    if (it == names_.end()) return std::nullopt;
    return it->second;
}

namespace {

// The unary plus turns the captureless lambda into a plain function pointer that builds the
// default MemoryClipboard.
InstalledService<Clipboard> g_backend(+[]() -> std::shared_ptr<Clipboard> {
    return std::make_shared<MemoryClipboard>();
});

}  // namespace

std::shared_ptr<Clipboard> clipboard_backend() { return g_backend.get(); }

void set_clipboard_backend(std::shared_ptr<Clipboard> clipboard) { g_backend.install(std::move(clipboard)); }

}  // namespace parvel::platform
