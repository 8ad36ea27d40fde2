#pragma once
// Images of a workflow ("images"): `save_image`, `save_image_bytes`, `save_image_from_url`.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media/content/content_store.hpp"
#include "command/command.hpp"
#include "media/media_kind.hpp"

namespace parvel {

class ShellApi;

const MediaKind& image_kind();
std::vector<CommandEntry> image_store_commands();

// Stores image bytes under their MD5 name: empty data is refused ("图片数据为空"), the extension
// defaults to "png" and the display name to "generated.<ext>".
SavedMedia store_image_bytes(const ShellApi& shell, std::string_view workflow_id,
                             std::span<const std::uint8_t> data, std::string_view ext,
                             std::string_view name);

// The job of `save_image_from_url`: downloads at most 50 MiB in 60 s and stores it with the
// extension its Content-Type names, else the wished one.
SavedMedia download_image_task(const ShellApi& shell, const std::string& url, std::string_view ext,
                               std::string_view workflow_id);

// "image/<subtype>" as an extension of 2 to 5 ASCII letters and digits ("image/jpeg" gives
// "jpg", "image/svg+xml" gives "svg", "image/x-icon" gives "icon"); none for anything else.
std::optional<std::string> image_ext_from_content_type(std::string_view content_type);

}  // namespace parvel
