#include "platform/clipboard.hpp"

#include <new>

#include "platform/memory_clipboard.hpp"

namespace parvel::platform {

bool is_registered_format(ClipboardFormat format) {
    return format >= kFirstRegisteredFormat && format <= kLastRegisteredFormat;
}

std::optional<MovableBlock> MovableBlock::allocate(std::size_t size) {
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
    if (name.empty()) return 0;
    std::lock_guard lock(mutex_);
    if (auto it = ids_.find(name); it != ids_.end()) return it->second;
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

std::mutex g_backend_mutex;
std::shared_ptr<Clipboard> g_backend;

}  // namespace

std::shared_ptr<Clipboard> clipboard_backend() {
    std::lock_guard lock(g_backend_mutex);
    if (!g_backend) g_backend = std::make_shared<MemoryClipboard>();
    return g_backend;
}

void set_clipboard_backend(std::shared_ptr<Clipboard> clipboard) {
    std::lock_guard lock(g_backend_mutex);
    g_backend = std::move(clipboard);
}

}  // namespace parvel::platform
