#include "plugins/dialogs/dialog_backend.hpp"

#include <mutex>

namespace parvel {
namespace {
std::mutex g_mutex;
std::shared_ptr<DialogBackend> g_backend;
}  // namespace

std::shared_ptr<DialogBackend> dialog_backend() {
    std::lock_guard lock(g_mutex);
    return g_backend;
}

void set_dialog_backend(std::shared_ptr<DialogBackend> backend) {
    std::lock_guard lock(g_mutex);
    g_backend = std::move(backend);
}

}  // namespace parvel
