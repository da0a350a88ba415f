// corvane-romset-binding: writes the identification table of the ROM set a build's code was
// generated from as a C++ constant, after checking that the table identifies exactly that set.
// The program's fingerprint is not written here: each generated program carries its own, and
// the machine compares those with the set it loads.
//
//   corvane-romset-binding --main MAIN --bank1 BANK1 --sound SOUND --table TABLE -o OUT.cpp
//
// MAIN and SOUND are 64 KiB images indexed by CPU address, BANK1 the 8 KiB second bank. TABLE is
// the archive identification table (an empty file: the set is loaded from loose images only).
// Every row that places program-board bytes (main_banked, main, sound) must accept the CRC-32 of
// those bytes of the images, so an archive the machine identifies with it holds the code the
// build was generated from. The output is rewritten only when its contents change.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "machine/board/rom_set.h"

namespace {

bool read_exact(const std::string& path, size_t size, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "corvane-romset-binding: cannot open %s\n", path.c_str());
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), {});
  if (out.size() != size) {
    std::fprintf(stderr, "corvane-romset-binding: %s is %zu bytes, expected %zu\n", path.c_str(), out.size(), size);
    return false;
  }
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: corvane-romset-binding --main MAIN --bank1 BANK1 --sound SOUND --table TABLE -o OUT.cpp\n");
  return 2;
}

// The bytes a table row places, taken from the images; empty for the PROMs, which a build does
// not generate code from.
std::vector<uint8_t> member_bytes(const rom_member& m, const std::vector<uint8_t>& main_image,
                                  const std::vector<uint8_t>& bank1, const std::vector<uint8_t>& sound) {
  switch (m.dest) {
    case rom_dest::main_banked: {
      std::vector<uint8_t> b(main_image.begin() + 0x6000, main_image.begin() + 0x8000);
      b.insert(b.end(), bank1.begin(), bank1.end());
      return b;
    }
    case rom_dest::main: return {main_image.begin() + m.offset, main_image.begin() + m.offset + m.size};
    case rom_dest::sound: return {sound.begin() + m.offset, sound.begin() + m.offset + m.size};
    case rom_dest::mathbox:
    case rom_dest::avgprom: break;
  }
  return {};
}

// Checks that the table parses as the machine parses it and accepts the images. 0 when it does.
int check_table(const std::string& path, const std::string& text, const std::vector<uint8_t>& main_image,
                const std::vector<uint8_t>& bank1, const std::vector<uint8_t>& sound) {
  if (text.empty()) return 0;  // loose images only
  rom_id_table table;
  const std::string error = parse_rom_id_table(text.c_str(), table);
  if (!error.empty()) {
    std::fprintf(stderr, "corvane-romset-binding: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  for (size_t row = 0; row < table.members.size(); ++row) {
    const rom_member& m = table.members[row];
    const std::vector<uint8_t> bytes = member_bytes(m, main_image, bank1, sound);
    if (bytes.empty()) continue;
    const uint32_t crc = crc32_of(bytes.data(), bytes.size());
    if (std::find(m.crcs.begin(), m.crcs.end(), crc) != m.crcs.end()) continue;
    std::fprintf(stderr,
                 "corvane-romset-binding: %s: member %zu (%u bytes at $%04X) does not accept the images the code is "
                 "generated from (their CRC-32 is %08x)\n",
                 path.c_str(), row + 1, static_cast<unsigned>(m.size), static_cast<unsigned>(m.offset), crc);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string main_path, bank_path, sound_path, table_path, out_path;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string v = argv[++i];
    if (a == "--main") main_path = v;
    else if (a == "--bank1") bank_path = v;
    else if (a == "--sound") sound_path = v;
    else if (a == "--table") table_path = v;
    else if (a == "-o") out_path = v;
    else return usage();
  }
  if (main_path.empty() || bank_path.empty() || sound_path.empty() || table_path.empty() || out_path.empty())
    return usage();

  std::vector<uint8_t> main_image, bank1, sound;
  if (!read_exact(main_path, 0x10000, main_image) || !read_exact(bank_path, 0x2000, bank1) ||
      !read_exact(sound_path, 0x10000, sound))
    return 1;
  std::ifstream table_in(table_path);
  if (!table_in) {
    std::fprintf(stderr, "corvane-romset-binding: cannot open %s\n", table_path.c_str());
    return 1;
  }
  std::stringstream table;
  table << table_in.rdbuf();
  if (table.str().find(")ROMTABLE\"") != std::string::npos) {
    std::fprintf(stderr, "corvane-romset-binding: %s holds the text's own delimiter\n", table_path.c_str());
    return 1;
  }
  if (check_table(table_path, table.str(), main_image, bank1, sound) != 0) return 1;

  const std::string text =
      "// Generated by corvane-romset-binding from the ROM set this build's code was made from.\n"
      "extern const char corvane_rom_table_text[];\n\n"
      "const char corvane_rom_table_text[] = R\"ROMTABLE(" +
      table.str() + ")ROMTABLE\";\n";

  std::ifstream old(out_path, std::ios::binary);
  const std::string previous((std::istreambuf_iterator<char>(old)), {});
  if (previous == text) return 0;
  const std::string temp = out_path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary);
    out << text;
    if (!out) {
      std::fprintf(stderr, "corvane-romset-binding: cannot write %s\n", temp.c_str());
      std::remove(temp.c_str());
      return 1;
    }
  }
  if (std::rename(temp.c_str(), out_path.c_str()) != 0) {
    std::fprintf(stderr, "corvane-romset-binding: cannot write %s\n", out_path.c_str());
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
