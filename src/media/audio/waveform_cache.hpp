#pragma once
// The waveform cache: the page decodes an audio file once and keeps the peaks it drew beside the
// stored audio, as "audio/<md5>.json", so the waveform can be shown again without decoding.
#include <cstdint>
#include <string>
#include <vector>

#include "command/command.hpp"

namespace parvel {

struct AudioWaveform {
    std::string md5;
    double duration = 0;
    std::uint32_t sample_rate = 0;
    std::vector<float> peaks;
};

// The record as compact JSON, keys "md5", "duration", "sampleRate", "peaks" in that order,
// numbers in their shortest form (each peak as a 32-bit float).
std::string audio_waveform_to_json(const AudioWaveform& waveform);
Json audio_waveform_json(const AudioWaveform& waveform);

// Reads a record given as an object (keys in any order, others ignored) or as an array of the
// four values. Failures are `error_prefix` followed by the reason. A peak beyond the range of a
// 32-bit float is held at the largest finite float of its sign, so every record read can be
// written and read back.
AudioWaveform audio_waveform_from_json(const Json& value, const std::string& error_prefix);

// `write_audio_waveform` and `read_audio_waveform`.
std::vector<CommandEntry> waveform_commands();

}  // namespace parvel
