#pragma once
// Turning the name stored in a zip entry into a path that stays inside the folder it is unpacked
// to. The rules are those of the strictest system we ship on (Windows), so that one package
// unpacks the same everywhere and a crafted name cannot climb out of the destination.
#include <filesystem>
#include <optional>
#include <string_view>

namespace parvel::zip {

// The relative path for an entry name, or none when the name is refused.
//
// The name is split at "/" and "\"; a drive ("C:") or root at its start is dropped, "." and
// empty components are dropped, and ".." removes the component before it. The name is refused
// when it holds a NUL, when a ".." has nothing left to remove, or when a component is no valid
// Windows file name (see is_portable_file_name). The result may be empty (the destination
// itself).
std::optional<std::filesystem::path> enclosed_entry_path(std::string_view name);

// False for a component that holds a control character or one of < > : " | ? * / \, ends with a
// space or a dot, has 256 or more UTF-16 code units, or is a reserved device name (CON, PRN,
// AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9, alone or before an extension, in any letter case).
bool is_portable_file_name(std::string_view component);

}  // namespace parvel::zip
