// corvane-demo-pack: turns the assembled demo programs into the loose image files of a ROM set
// and writes the identification table (sizes, destinations and CRC-32 of every member) for the
// loader. Build-time tool; see CMakeLists.txt beside it.
//
//   corvane-demo-pack MAIN BANK1 SOUND MATHBOX AVGPROM OUT_DIR TABLE
//
// MAIN, BANK1 and SOUND are 64 KiB assembler images; MATHBOX (4096) and AVGPROM (256) are PROM
// images. OUT_DIR receives corvane_main_rev2.bin, corvane_main_rev1.bin, corvane_bank1.bin,
// corvane_sound.bin, corvane_mathbox.bin and corvane_avgprom.bin.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<uint8_t>;

bool read_file(const std::string& path, size_t size, bytes& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "corvane-demo-pack: cannot open %s\n", path.c_str());
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  if (out.size() != size) {
    std::fprintf(stderr, "corvane-demo-pack: %s is %zu bytes, expected %zu\n", path.c_str(), out.size(), size);
    return false;
  }
  return true;
}

bool write_file(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  f.close();
  if (!f) {
    std::fprintf(stderr, "corvane-demo-pack: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

uint32_t crc(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
}

// The revision bytes of the program (data in the demo): revision 2 and revision 1 values.
constexpr uint16_t rev_byte_a = 0x6164, rev_byte_b = 0x7A7C;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: corvane-demo-pack MAIN BANK1 SOUND MATHBOX AVGPROM OUT_DIR TABLE\n");
    return 2;
  }
  bytes main_asm, bank_asm, sound_asm, mathbox, avgprom;
  if (!read_file(argv[1], 0x10000, main_asm) || !read_file(argv[2], 0x10000, bank_asm) ||
      !read_file(argv[3], 0x10000, sound_asm) || !read_file(argv[4], 0x1000, mathbox) ||
      !read_file(argv[5], 0x100, avgprom))
    return 1;
  const std::string dir = argv[6];

  // Main image: vector ROM and program; RAM, I/O and unused space stay 0xFF.
  bytes main2(0x10000, 0xFF);
  std::copy(main_asm.begin() + 0x3000, main_asm.begin() + 0x4000, main2.begin() + 0x3000);
  std::copy(main_asm.begin() + 0x6000, main_asm.end(), main2.begin() + 0x6000);
  if (main2[rev_byte_a] != 0xB0 || main2[rev_byte_b] != 0x9D) {
    std::fprintf(stderr, "corvane-demo-pack: the main program lacks the revision-2 bytes at $6164/$7A7C\n");
    return 1;
  }
  bytes main1 = main2;
  main1[rev_byte_a] = 0xB1;
  main1[rev_byte_b] = 0x9C;
  const uint8_t* bank1 = bank_asm.data() + 0x6000;
  bytes sound(0x10000, 0xFF);
  std::copy(sound_asm.begin() + 0x4000, sound_asm.begin() + 0x8000, sound.begin() + 0x4000);
  std::copy(sound_asm.begin() + 0x4000, sound_asm.begin() + 0x8000, sound.begin() + 0xC000);

  if (!write_file(dir + "/corvane_main_rev2.bin", main2.data(), main2.size()) ||
      !write_file(dir + "/corvane_main_rev1.bin", main1.data(), main1.size()) ||
      !write_file(dir + "/corvane_bank1.bin", bank1, 0x2000) ||
      !write_file(dir + "/corvane_sound.bin", sound.data(), sound.size()) ||
      !write_file(dir + "/corvane_mathbox.bin", mathbox.data(), mathbox.size()) ||
      !write_file(dir + "/corvane_avgprom.bin", avgprom.data(), avgprom.size()))
    return 1;

  // Identification table: the thirteen members of an archive of this set, in the loader's order.
  auto banked = [&](const bytes& image) {
    bytes b(image.begin() + 0x6000, image.begin() + 0x8000);
    b.insert(b.end(), bank1, bank1 + 0x2000);
    return crc(b.data(), b.size());
  };
  std::string table = "# Corvane demo ROM set (built from demo/corvane): SIZE DEST:OFFSET CRC32 [CRC32]\n";
  char line[96];
  std::snprintf(line, sizeof line, "16384 main_banked:6000 %08x %08x  # revision 2, revision 1\n", banked(main2),
                banked(main1));
  table += line;
  for (unsigned at : {0x8000u, 0xA000u, 0xC000u, 0xE000u}) {
    std::snprintf(line, sizeof line, "8192 main:%04X %08x\n", at, crc(main2.data() + at, 0x2000));
    table += line;
  }
  std::snprintf(line, sizeof line, "4096 main:3000 %08x\n", crc(main2.data() + 0x3000, 0x1000));
  table += line;
  for (unsigned at : {0x4000u, 0x6000u}) {
    std::snprintf(line, sizeof line, "8192 sound:%04X %08x\n", at, crc(sound.data() + at, 0x2000));
    table += line;
  }
  for (unsigned at : {0x000u, 0x400u, 0x800u, 0xC00u}) {
    std::snprintf(line, sizeof line, "1024 mathbox:%03X %08x\n", at, crc(mathbox.data() + at, 0x400));
    table += line;
  }
  std::snprintf(line, sizeof line, "256 avgprom:0 %08x\n", crc(avgprom.data(), avgprom.size()));
  table += line;
  return write_file(argv[7], reinterpret_cast<const uint8_t*>(table.data()), table.size()) ? 0 : 1;
}
