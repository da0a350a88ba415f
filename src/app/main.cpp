// Program entry: the native machine for the 1983 game; the sequel machine and the launcher are
// not part of this build yet.
#include "program.h"
#include "shell/shell_main.h"

namespace {

const machine_api* choose_machine(bool sequel) { return sequel ? nullptr : native_machine(corvane_program()); }

}  // namespace

int main(int argc, char** argv) {
  const shell_hooks hooks{choose_machine, nullptr};
  return shell_main(argc, argv, hooks);
}
