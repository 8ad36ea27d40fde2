#pragma once
// Reading copied content back: the nodes payload, the paths of a file drop and plain text.
// Nothing here fails; what cannot be read gives none or an empty list.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/clipboard.hpp"

namespace parvel {

// The paths of the file drop on the clipboard, in drop order.
std::vector<std::string> read_hdrop_paths(platform::Clipboard& clipboard);

// The payload from the current format, else the legacy one, else from a dropped file named like
// the payload file (in any folder).
std::optional<std::string> read_payload_text(platform::Clipboard& clipboard,
                                             const std::filesystem::path& payload_path);

// The plain text on the clipboard, from whichever text form its owner offers.
std::optional<std::string> read_plain_text(platform::Clipboard& clipboard);

}  // namespace parvel
