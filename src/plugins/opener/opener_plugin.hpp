#pragma once
// The opener plug-in ("plugin:opener|..."): opens paths and web, mail and phone addresses in
// their default programs and reveals files in their folder. Paths and addresses must pass the
// scopes of the caller's grants. Its page script sends clicks on links meant for a new window
// (target "_blank", or Ctrl or Shift held) to the default program instead of the view.
#include <functional>
#include <optional>
#include <string>

#include "shell/plugin.hpp"
#include "shell/window.hpp"

namespace parvel {

class OpenerPlugin : public Plugin {
public:
    // Starts the program for a target: the default launcher, or `program` when given.
    using Launch = std::function<Status(const std::string& target, const std::optional<std::string>& program)>;

    explicit OpenerPlugin(Launch launch = open_default);

    std::string_view name() const override { return "opener"; }
    std::vector<PluginCommand> commands() override;
    std::string page_script() const override;

    static Status open_default(const std::string& target, const std::optional<std::string>& program);

private:
    Launch launch_;
};

// The opener's refusals of arguments outside the caller's scope.
std::string url_not_allowed(const std::string& url);
std::string path_not_allowed(const std::string& path);

}  // namespace parvel
