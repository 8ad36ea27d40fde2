#pragma once
// What the thumbnail and the poster commands share: their arguments and checks, the "thumbs"
// folder of a workflow, the ffmpeg arguments that shrink a picture, and how a finished picture
// is moved into place.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "command/command.hpp"

namespace parvel {

// The side of the box every picture is shrunk into.
inline constexpr int kPictureBound = 512;

// What differs between the picture commands before their job.
struct PictureSource {
    std::string_view media_folder;    // "images" or "videos"
    std::string_view missing_source;  // followed by the source path
};

// A picture request that passed its checks.
struct PictureRequest {
    std::string md5;  // lower-case, as stored names are
    std::string ext;  // lower-case, 1 to 5 ASCII letters and digits
    std::filesystem::path source;
    std::filesystem::path thumbs_dir;
};

// Reads `workflowId`, `md5` and `ext`, then checks them in that order ("非法的 workflow_id",
// "非法的 md5", "非法的扩展名") and that the stored source is a regular file.
PictureRequest read_picture_request(CommandCall& call, const PictureSource& kind);

// A path handed to ffmpeg, which must be valid UTF-8.
bool is_utf8_path(const std::filesystem::path& path);

// A regular file, through links.
bool is_regular_file_at(const std::filesystem::path& path);

// Creates the thumbs folder with its parents; fails with `failure` and the cause.
void create_thumbs_dir(const std::filesystem::path& dir, std::string_view failure);

// "scale='min(512,iw)':'min(512,ih)':force_original_aspect_ratio=decrease"
std::string picture_scale_filter();
void push_jpeg_quality(std::vector<std::string>& args);

// Renames the finished temporary picture over the target. When that fails the temporary file is
// removed, and a picture that another job placed meanwhile is success; else fails with `failure`
// and the cause.
void move_picture_into_place(const std::filesystem::path& temp, const std::filesystem::path& target,
                             std::string_view failure);

void remove_quietly(const std::filesystem::path& path);

}  // namespace parvel
