// The headless program on the interpreted machines: the same command line, shots, statistics
// and WAV capture as the game's headless build, with the 1983 demo set (default) or a sequel set
// (--game drv; the ROM folder holds drv.zip and, unless the build has the sequel demo table,
// drv-romset.txt). For profiling the interpreted machines and for comparing their outputs
// between builds.
#include <fstream>
#include <iterator>
#include <string>

#include "machine/sequel/interp_machine.h"
#include "shell/shell_main.h"

namespace {

std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

const machine_api* choose_machine(bool sequel) {
  static const std::string corvane_table =
      read_text(std::string(CORVANE_BINARY_DIR) + "/demo/corvane/corvane-demo-romset.txt");
  static const std::string drv_table = read_text(std::string(CORVANE_BINARY_DIR) + "/demo/drv/drv-demo-romset.txt");
  if (sequel) return drv_machine(drv_table.c_str());
  return corvane_interp_machine({corvane_table.c_str(), 0x602F});
}

}  // namespace

int main(int argc, char** argv) {
  const shell_hooks hooks{choose_machine, nullptr};
  return shell_main(argc, argv, hooks);
}
