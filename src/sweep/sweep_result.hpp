#pragma once
// What one sweep did, as the page reads it.
#include <cstdint>

#include "kit/json_write.hpp"

namespace parvel {

struct AuxSweepResult {
    bool skipped_open = false;  // another window shows the workflow: nothing was done
    std::uint32_t scripts_moved = 0;
    std::uint32_t thumbs_deleted = 0;
    std::uint32_t waveforms_deleted = 0;
    std::uint64_t bytes = 0;  // listed sizes of everything moved or deleted
};

// {"skippedOpen","scriptsMoved","thumbsDeleted","waveformsDeleted","bytes"} in that order.
inline Json to_json(const AuxSweepResult& r) {
    Json out = Json::object();
    out["skippedOpen"] = r.skipped_open;
    out["scriptsMoved"] = r.scripts_moved;
    out["thumbsDeleted"] = r.thumbs_deleted;
    out["waveformsDeleted"] = r.waveforms_deleted;
    out["bytes"] = r.bytes;
    return out;
}

}  // namespace parvel
