#pragma once
// The three commands of a media kind: import by path, store from bytes, import by URL.
#include <vector>

#include "command/command.hpp"
#include "media/media_kind.hpp"

namespace parvel {

std::vector<CommandEntry> media_commands(const MediaKind& kind);

}  // namespace parvel
