#pragma once
// The reference-link definitions of a text, found in one pass over its lines, so that each of its
// blocks, rendered alone, can resolve references defined anywhere in it.
#include <cstddef>
#include <string>
#include <string_view>

namespace parvel {

// The definitions kept of a text at most, in bytes: a text's own are a few lines.
inline constexpr std::size_t kLinkDefinitionsBytes = 64 * 1024;
// A longer line is taken for no definition.
inline constexpr std::size_t kLinkDefinitionLineBytes = 2048;

// The lines that may define a link: "[label]:" after at most three spaces, opening a block
// (after an empty line or another definition, never inside a paragraph or fenced code), each
// with a title on the line after it; separated by empty lines, in the text's order. Kept whole
// up to kLinkDefinitionsBytes. The text is UTF-8, without a byte-order mark.
std::string link_definitions(std::string_view text);

}  // namespace parvel
