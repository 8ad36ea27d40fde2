/*
 * Keeps the one process-wide tray host in an InstalledService; set_tray_host installs it and
 * tray_host reads it.
 */
#include "plugins/tray/tray_host.hpp"

#include "kit/installed_service.hpp"

namespace parvel {
namespace {

InstalledService<TrayHost> g_host;

}  // namespace

std::shared_ptr<TrayHost> tray_host() { return g_host.get(); }

void set_tray_host(std::shared_ptr<TrayHost> host) { g_host.install(std::move(host)); }

}  // namespace parvel
