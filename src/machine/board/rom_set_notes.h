// The ROM set loader's notes into the log, for the machines that load a set (the loader itself
// has no log: the tools that use it run without one).
#pragma once

#include <string>
#include <vector>

#include "base/log.h"

// At ERROR when the set was refused, else at WARN (an archive that could not be opened, after
// which the loose image files loaded).
inline void log_rom_set_notes(const std::vector<std::string>& notes, bool refused) {
  for (const std::string& n : notes)
    plat_log(refused ? LOG_ERROR : LOG_WARN, __FILE__, __LINE__, "load_rom_set", "ROM set: %s", n.c_str());
}
