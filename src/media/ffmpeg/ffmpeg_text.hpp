#pragma once
// How the media jobs write numbers for ffmpeg and quote what ffmpeg wrote.
#include <string>

#include "ipc/args.hpp"

namespace parvel {

// Seconds as ffmpeg receives a position or a duration: fixed point, three decimals, rounded to
// the nearest ("1.500", "-0.250"), never in exponent form.
std::string time_text(double seconds);

// The shortest decimal that reads back as the same double, never in exponent form, without a
// fraction for a whole number ("2", "0.5", "0.1").
std::string plain_number_text(double value);

// ffmpeg's standard error as text, invalid UTF-8 replaced, not trimmed.
std::string stderr_text(const Bytes& stderr_bytes);
// The same, with "无 stderr 输出" in place of an empty standard error.
std::string stderr_text_or_placeholder(const Bytes& stderr_bytes);

}  // namespace parvel
