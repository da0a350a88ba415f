// What a message about a missing ROM set adds so the player knows where to look: the folder
// that was searched and where the program's own free demo sets are.
#pragma once

#include <string>

// "\n\nFolder searched: DIR\nThe free demo sets come with the program in roms/ beside the
// executable (EXE_DIR/roms/): ..." with DIR as an absolute path (romdir made absolute against
// the working folder when it is relative). A missing executable folder leaves out its path.
std::string rom_search_help(const char* romdir);
