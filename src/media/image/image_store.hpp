#pragma once
// What images store differently from the other kinds: the URL import takes its extension from
// the answer's Content-Type.
#include <optional>
#include <string>
#include <string_view>

#include "media/content/content_store.hpp"
#include "media/media_kind.hpp"

namespace parvel {

class ShellApi;

// The job of `save_image_from_url`: downloads at most 50 MiB in 60 s and stores it with the
// extension its Content-Type names, else the wished one.
SavedMedia download_image(const MediaKind& kind, const ShellApi& shell, const UrlImport& import);

// "image/<subtype>" as an extension of 2 to 5 ASCII letters and digits ("image/jpeg" gives
// "jpg", "image/svg+xml" gives "svg", "image/x-icon" gives "icon"); none for anything else.
std::optional<std::string> image_ext_from_content_type(std::string_view content_type);

}  // namespace parvel
