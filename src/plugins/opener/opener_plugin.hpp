#pragma once
// The opener plug-in ("plugin:opener|..."): opens paths and web, mail and phone addresses in
// their default programs and reveals files in their folder. Paths and addresses must pass the
// scopes of the caller's grants. A page cannot choose the program: a call naming one (`with`)
// is refused, as a page could otherwise run a file it has just stored. Its page script sends clicks on links meant for a new window
// (target "_blank", or Ctrl or Shift held) to the default program instead of the view.
#include <functional>
#include <string>

#include "platform/default_launcher.hpp"
#include "shell/plugin.hpp"
#include "shell/window.hpp"

namespace parvel {

class OpenerPlugin : public Plugin {
public:
    // Hands a target to the default program.
    using Launch = std::function<Status(const std::string& target)>;

    explicit OpenerPlugin(Launch launch = platform::open_with_default_program);

    std::string_view name() const override { return "opener"; }
    std::vector<PluginCommand> commands() override;
    std::string page_script() const override;

private:
    Launch launch_;
};

// The opener's refusals of arguments outside the caller's scope.
std::string url_not_allowed(const std::string& url);
std::string path_not_allowed(const std::string& path);
std::string program_not_allowed(const std::string& program);

}  // namespace parvel
