// Program entry: command line, platform start, one machine, the run loop and the exit sequence.
#pragma once

#include "shell/machine_api.h"
#include "shell/program_name.h"

struct shell_hooks {
  // The machine for the chosen game (sequel or not); null when this build has none.
  const machine_api* (*choose_machine)(bool sequel);
  // The launcher, run when the program starts without arguments; its result is the exit code.
  int (*launcher)(int argc, char** argv);
  // The executable's own name, for --version and the console's messages.
  const char* program = program_name;
};

// Returns the process exit code: 0 after a run, 1 when the platform or the machine failed to
// start, 2 for a bad command line, or the launcher's result.
int shell_main(int argc, char** argv, const shell_hooks& hooks);
