#pragma once
// The single-instance plug-in: the first launch on a data folder claims the instance; a later
// launch on the same data folder hands its arguments and folder over to it and ends with exit
// code 0.
//
// The claim is held until the plug-in is destroyed, which the shells do after the exit event:
// a new instance starts only once the stores are written and the agent has been stopped.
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

    explicit SingleInstancePlugin(Callback on_second_instance);

    std::string_view name() const override { return "single-instance"; }
    std::optional<int> on_build(ShellApi& shell) override;

private:
    Callback on_second_instance_;
    std::unique_ptr<platform::InstanceServer> server_;
};

}  // namespace parvel
