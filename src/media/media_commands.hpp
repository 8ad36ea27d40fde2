#pragma once
// The commands of the media kinds: import by path, store from bytes, import by URL (where the
// kind has one).
#include <vector>

#include "command/command.hpp"
#include "media/media_kind.hpp"

namespace parvel {

std::vector<CommandEntry> media_commands(const MediaKind& kind);
// The commands of every kind in the kind table.
std::vector<CommandEntry> media_store_commands();

}  // namespace parvel
