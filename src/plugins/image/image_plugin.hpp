#pragma once
// The image plug-in ("plugin:image|<command>"): images made from raw pixels, from an image file's
// bytes or from its path, each held by the calling window as a resource, and read back.
#include "shell/plugin.hpp"

namespace parvel {

class ImagePlugin : public Plugin {
public:
    std::string_view name() const override { return "image"; }
    std::vector<PluginCommand> commands() override;
};

}  // namespace parvel
