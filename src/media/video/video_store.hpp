#pragma once
// Videos of a workflow ("videos"): `save_video`, `save_video_bytes`, `save_video_from_url`.
#include <span>
#include <string_view>
#include <vector>

#include "media/content/content_store.hpp"
#include "command/command.hpp"
#include "media/media_kind.hpp"

namespace parvel {

class ShellApi;

const MediaKind& video_kind();
std::vector<CommandEntry> video_store_commands();

// Stores video bytes under their MD5 name; empty data is stored too. The extension defaults to
// "mp4" and the display name to "clip.<ext>".
SavedMedia store_video_bytes(const ShellApi& shell, std::string_view workflow_id,
                             std::span<const std::uint8_t> data, std::string_view ext,
                             std::string_view name);

}  // namespace parvel
