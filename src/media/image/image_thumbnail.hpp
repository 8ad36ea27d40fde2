#pragma once
// `ensure_image_thumbnail`: a picture of at most 512 by 512 pixels for a stored image, made with
// ffmpeg on first demand in the workflow's "thumbs" folder; small images answer themselves.
#include <filesystem>
#include <string>
#include <vector>

#include "command/command.hpp"

namespace parvel {

class ShellApi;

// "jpg" for a JPEG, "png" for every other image.
std::string thumbnail_ext(const std::string& lower_ext);

// The job: answers the path text of the thumbnail, or of the source when it is small enough.
std::string make_thumbnail_task(const ShellApi& shell, const std::filesystem::path& source,
                                const std::filesystem::path& thumbs_dir, const std::string& md5,
                                const std::string& thumb_ext, const std::filesystem::path& target);

std::vector<CommandEntry> image_thumbnail_commands();

}  // namespace parvel
