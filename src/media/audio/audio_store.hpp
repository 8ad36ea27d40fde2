#pragma once
// Audio of a workflow ("audio"): `save_audio`, `save_audio_bytes`, `save_audio_from_url`.
#include <span>
#include <string_view>
#include <vector>

#include "media/content/content_store.hpp"
#include "command/command.hpp"
#include "media/media_kind.hpp"

namespace parvel {

class ShellApi;

const MediaKind& audio_kind();
std::vector<CommandEntry> audio_store_commands();

// Stores audio bytes under their MD5 name: empty data is refused ("音频数据为空"), the extension
// defaults to "m4a" and the display name to "generated.<ext>".
SavedMedia store_audio_bytes(const ShellApi& shell, std::string_view workflow_id,
                             std::span<const std::uint8_t> data, std::string_view ext,
                             std::string_view name);

}  // namespace parvel
