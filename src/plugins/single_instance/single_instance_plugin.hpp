#pragma once
// The single-instance plug-in: the first launch claims the instance; a later launch hands its
// arguments and folder over to it and ends with exit code 0.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/single_instance.hpp"
#include "shell/plugin.hpp"

namespace parvel {

class SingleInstancePlugin : public Plugin {
public:
    using Callback = std::function<void(ShellApi& shell, const std::vector<std::string>& args, const std::string& cwd)>;
    using RuntimeDir = std::function<Expected<std::filesystem::path>()>;

    explicit SingleInstancePlugin(Callback on_second_instance, RuntimeDir runtime_dir = default_runtime_dir);

    std::string_view name() const override { return "single-instance"; }
    std::optional<int> on_build(ShellApi& shell) override;
    void on_exit(ShellApi& shell) override;

    // The user's runtime folder, or a private folder under /tmp.
    static Expected<std::filesystem::path> default_runtime_dir();

private:
    Callback on_second_instance_;
    RuntimeDir runtime_dir_;
    std::unique_ptr<platform::InstanceServer> server_;
};

}  // namespace parvel
