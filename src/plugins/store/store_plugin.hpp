#pragma once
// The key-value store plug-in ("plugin:store|<command>"): the pages' JSON store files in the
// data folder, one in-memory store per file for the whole process. Everything changed is
// written before the process ends.
#include <functional>
#include <memory>
#include <mutex>

#include "plugins/store/store_registry.hpp"
#include "shell/window_release.hpp"
#include "shell/plugin.hpp"

namespace parvel {

class StorePlugin : public Plugin {
  public:
    using SchedulerFactory = std::function<std::unique_ptr<SaveScheduler>()>;
    explicit StorePlugin(SchedulerFactory make_scheduler = [] {
        return std::make_unique<TimerThread>();
    });

    std::string_view name() const override { return "store"; }
    std::vector<PluginCommand> commands() override;
    bool close_resource(const std::string& label, std::uint64_t rid) override;
    void on_exit(ShellApi& shell) override;

    // Writes every changed store now (before the process restarts, for instance).
    void flush_all();

  private:
    // Made on the first call, when the shell that resolves the data folder is known.
    StoreRegistry& registry(ShellApi& shell);

    SchedulerFactory make_scheduler_;
    std::mutex mutex_;
    std::unique_ptr<StoreRegistry> registry_;
    WindowRelease release_;
};

}  // namespace parvel
