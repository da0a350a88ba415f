// Program entry: chooses the machine and the launcher this build carries.
#include "shell/shell_main.h"

namespace {

const machine_api* choose_machine(bool) { return nullptr; }

}  // namespace

int main(int argc, char** argv) {
  const shell_hooks hooks{choose_machine, nullptr};
  return shell_main(argc, argv, hooks);
}
