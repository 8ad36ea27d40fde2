#pragma once
// `ensure_video_poster`: one frame of a stored video, at most 512 by 512 pixels, made with
// ffmpeg on first demand in the workflow's "thumbs" folder and shared by every stored video of
// that digest.
#include <filesystem>
#include <string>
#include <vector>

#include "command/command.hpp"

namespace parvel {

class ShellApi;

// The job: tries the frame at 1 s, then at 0 s (for clips shorter than a second); answers the
// poster's path text.
std::string make_poster_task(const ShellApi& shell, const std::filesystem::path& source,
                             const std::filesystem::path& thumbs_dir, const std::string& md5,
                             const std::filesystem::path& target);

std::vector<CommandEntry> video_poster_commands();

}  // namespace parvel
