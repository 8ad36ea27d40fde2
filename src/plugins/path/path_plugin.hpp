#pragma once
// The path plug-in ("plugin:path|<command>"): base folders by name, and path texts joined,
// resolved and taken apart. Only texts are computed; no file is read or written.
#include "shell/plugin.hpp"

namespace parvel {

class PathPlugin : public Plugin {
public:
    std::string_view name() const override { return "path"; }
    std::vector<PluginCommand> commands() override;
};

}  // namespace parvel
