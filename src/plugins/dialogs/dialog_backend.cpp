/*
 * Keeps the one installed dialog backend in a process-wide InstalledService, which dialog_backend
 * reads and set_dialog_backend replaces.
 */
#include "plugins/dialogs/dialog_backend.hpp"

#include "kit/installed_service.hpp"

namespace parvel {
namespace {

InstalledService<DialogBackend> g_backend;

}  // namespace

std::shared_ptr<DialogBackend> dialog_backend() { return g_backend.get(); }

void set_dialog_backend(std::shared_ptr<DialogBackend> backend) { g_backend.install(std::move(backend)); }

}  // namespace parvel
