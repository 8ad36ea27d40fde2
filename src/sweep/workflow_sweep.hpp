#pragma once
// The sweep of one workflow's folder.
#include <chrono>
#include <string_view>

#include "sweep/md5_names.hpp"
#include "sweep/sweep_result.hpp"

namespace parvel {

class ShellApi;

// Files written less than this long ago are never moved or deleted: the page or an import may
// still be at work on them.
inline constexpr std::chrono::seconds kSweepMinimumAge{600};

// Moves the workflow's scripts whose MD5 is not kept into the trash, and deletes thumbnails,
// posters and waveform caches whose MD5 is neither kept nor that of a stored image, video or
// audio file. Only regular files named by an MD5 and at least kSweepMinimumAge old are touched;
// temporary files of the media folders go once they are kStaleTempAge old.
// Never fails: what cannot be listed, moved or deleted is passed over and not counted.
AuxSweepResult sweep_workflow_folders(const ShellApi& shell, std::string_view workflow_id,
                                      const Md5Set& keep);

}  // namespace parvel
