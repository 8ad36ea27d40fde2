#pragma once
// File-name patterns of dialog filters. Extensions compare without regard to case, so each
// letter of an extension becomes a bracket of both cases: "Mp4" -> "*.[mM][pP]4".
#include <string>
#include <string_view>

namespace parvel {

// The glob for one filter extension given without its dot; "*" (or an empty text) allows all.
std::string extension_pattern(std::string_view extension);

}  // namespace parvel
