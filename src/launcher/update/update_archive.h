// The downloaded release archive: the executable inside it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// True when an archive member's name (any folder) is the program's executable: it ends, without
// regard to case, in "VantorrCorvaneArcadeRE", "VantorrCorvaneArcadeRE.exe" or "CorvaneTrilogy.exe".
bool is_executable_name(std::string_view name);

// Opens the ZIP archive held in memory and extracts the first member that is the executable into
// exe. A member claiming or inflating to more than max_bytes is refused, and so is one whose
// CRC-32 differs from its entry's. False, with the reason logged, when nothing was extracted.
bool extract_executable(std::string_view archive, std::size_t max_bytes, std::string& exe);
