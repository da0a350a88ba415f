// The downloaded release archive: the executable inside it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "launcher/update/asset_choice.h"

// True when an archive member's name is this build's executable (is_system_executable_name for
// the system this build runs on): a Linux build never takes a ".exe", a Windows build never the
// Linux program.
bool is_executable_name(std::string_view name, release_system system = this_release_system);

// Opens the ZIP archive held in memory and extracts the first member that is this build's
// executable into exe. A member claiming or inflating to more than max_bytes is refused, and so is one whose
// CRC-32 differs from its entry's. False, with the reason logged, when nothing was extracted.
bool extract_executable(std::string_view archive, std::size_t max_bytes, std::string& exe);
