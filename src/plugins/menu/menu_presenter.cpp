/*
 * Keeps the process-wide presenter in an InstalledService: set_menu_presenter installs one and
 * menu_presenter returns whatever is installed.
 */
#include "plugins/menu/menu_presenter.hpp"

#include "kit/installed_service.hpp"

namespace parvel {
namespace {

InstalledService<MenuPresenter> g_presenter;

}  // namespace

std::shared_ptr<MenuPresenter> menu_presenter() { return g_presenter.get(); }

void set_menu_presenter(std::shared_ptr<MenuPresenter> presenter) { g_presenter.install(std::move(presenter)); }

}  // namespace parvel
