// Child runs of the program's own executable: games, logo recordings, the theme recording and
// the restart after an update.
#pragma once

#include <string>
#include <vector>

#include "shell/command_line.h"  // argument_text for the callers' log lines

// Wait without limit (games).
inline constexpr long wait_forever = -1;

// Starts exe_path with the arguments as an argument vector (never through a shell), in the
// executable's folder, with the launcher's environment. wait_ms 0 returns at once; otherwise
// waits, and a child still running after wait_ms is terminated. 0 when the process was started,
// 1 when not ("cannot start %s (error %lu)" logged).
int run_game(const char* exe_path, const std::vector<std::string>& arguments, long wait_ms);
