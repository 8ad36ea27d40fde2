#pragma once
// New media cut from a video with ffmpeg and stored through the byte savers: one frame as PNG
// (`extract_video_frame`), the audio track as M4A (`extract_video_audio`) and a re-encoded
// segment as MP4 (`trim_video_segment`). The video is read in place, wherever it lies.
#include <string>
#include <vector>

#include "media/content/content_store.hpp"
#include "command/command.hpp"

namespace parvel {

class ShellApi;

// The jobs; each fails with ffmpeg's or the saver's message.
SavedMedia extract_frame_task(const ShellApi& shell, const std::string& workflow_id,
                              const std::string& video_path, double time, const std::string& name);
SavedMedia extract_audio_task(const ShellApi& shell, const std::string& workflow_id,
                              const std::string& video_path, const std::string& name);
SavedMedia trim_video_task(const ShellApi& shell, const std::string& workflow_id,
                           const std::string& video_path, double start, double end,
                           const std::string& name);

std::vector<CommandEntry> video_job_commands();

}  // namespace parvel
