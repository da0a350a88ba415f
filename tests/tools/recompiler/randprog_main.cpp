// m6809-randprog --seed N -o FILE: writes one random test program (see randprog.h).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "randprog.h"

// Reads the seed and output path, then writes the text of random_program to that file; exit status
// 2 means a bad command line, 1 a failed write.
int main(int argc, char** argv) {
  uint32_t seed = 1;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Base 0 takes decimal, 0x hex or 0-prefixed octal, so 010 is seed 8.
    if (a == "--seed" && i + 1 < argc) seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 0));
    else if (a == "-o" && i + 1 < argc) out = argv[++i];
    else {
      std::fprintf(stderr, "usage: m6809-randprog --seed N -o FILE\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: m6809-randprog --seed N -o FILE\n");
    return 2;
  }
  std::ofstream f(out, std::ios::binary | std::ios::trunc);
  f << random_program(seed);
  // Flushing here brings out errors in data still buffered, which the destructor would swallow.
  if (!f.flush()) {
    std::fprintf(stderr, "m6809-randprog: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
