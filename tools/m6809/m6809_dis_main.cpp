// m6809-dis: prints one MC6809 instruction per line from a binary file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "m6809/disasm.h"

namespace {

// Loads a file into a zeroed 64 KiB address space at a chosen address and prints the instructions
// found there in sequence. main reads its address options through parse_number, copies the bytes
// into place, then lets the size of each decoded instruction decide where the next one starts.
bool parse_number(const char* text, unsigned long& out) {
  const char* s = text;
  int base = 10;
  if (s[0] == '$') {
    ++s;
    base = 16;
  } else if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s += 2;
    base = 16;
  }
  char* end = nullptr;
  errno = 0;
  out = std::strtoul(s, &end, base);
  return *s != '\0' && errno == 0 && *end == '\0' && out <= 0xFFFF;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long load = 0, start = 0, end = 0xFFFF;
  bool have_start = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Points at the variable the option fills, or is null for other arguments. An address option
    // standing last has no value and falls through to the bad-argument branch.
    unsigned long* target = arg == "--load" ? &load : arg == "--start" ? &start : arg == "--end" ? &end : nullptr;
    if (arg == "-h" || arg == "--help") {
      std::printf(
          "usage: m6809-dis [--load ADDR] [--start ADDR] [--end ADDR] FILE\n"
          "Disassembles FILE, whose first byte sits at --load (default 0), from --start\n"
          "(default: --load) to --end inclusive, one instruction per line.\n");
      return 0;
    }
    if (target && i + 1 < argc) {
      if (!parse_number(argv[++i], *target)) {
        std::fprintf(stderr, "m6809-dis: bad address '%s'\n", argv[i]);
        return 2;
      }
      if (target == &start) have_start = true;
    } else if (!path && arg[0] != '-') {
      path = argv[i];
    } else {
      std::fprintf(stderr, "m6809-dis: bad argument '%s'\n", arg.c_str());
      return 2;
    }
  }
  if (!path) {
    std::fprintf(stderr, "usage: m6809-dis [--load ADDR] [--start ADDR] [--end ADDR] FILE\n");
    return 2;
  }
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "m6809-dis: cannot open %s: %s\n", path, std::strerror(errno));
    return 2;
  }
  std::vector<uint8_t> data(0x10000);
  std::size_t n = std::fread(data.data(), 1, data.size(), f);
  std::fclose(f);
  if (!have_start) start = load;
  std::vector<uint8_t> memory(0x10000, 0);
  for (std::size_t i = 0; i < n && load + i <= 0xFFFF; ++i) memory[load + i] = data[i];
  // The inclusive end is cut to the last byte read: 256 bytes loaded at 0xC000 stop at 0xC0FF. As
  // end is at most 0xFFFF, pc cannot start past the end of memory.
  unsigned long stop = std::min<unsigned long>(end, load + (n ? n - 1 : 0));
  for (unsigned long pc = start; pc <= stop && n;) {
    // The window shrinks near the top of memory, so at 0xFFFE only 2 bytes are offered.
    m6809::disassembly d =
        m6809::disassemble(&memory[pc], std::min<std::size_t>(5, 0x10000 - pc), static_cast<uint16_t>(pc));
    // Five groups of two digits and a space take 15 characters, plus the terminator.
    char bytes[16] = "";
    for (int k = 0; k < d.size && k < 5; ++k) std::snprintf(bytes + k * 3, 4, "%02X ", memory[pc + k]);
    std::printf("%04lX  %-15s %s\n", pc, bytes, d.text.c_str());
    pc += static_cast<unsigned long>(d.size);
  }
  return 0;
}
