// drv-demo-pack: turns the assembled sequel demo programs into the members of drv.zip, cut as the
// identification table's template says, and writes the complete table (CRC-32 filled in) both as
// text and as a C++ source defining drv_rom_table_text. Build-time tool; see CMakeLists.txt beside it.
//
//   drv-demo-pack MAIN ALT BANK0 BANK1 BANK2 BANK3 SOUND AVGPROM MATHBOX TEMPLATE ZIP TABLE CPP
//
// MAIN, ALT, BANK0-3 and SOUND are 64 KiB assembler images; AVGPROM (256) and MATHBOX (4096) are
// PROM images. Every output is written to a temporary file and renamed into place, so a failed
// run leaves no partial output. Exit status 0 on success, 1 on any error (named on stderr).
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/zip_writer.h"

namespace {

using bytes = std::vector<uint8_t>;

bool fail(const std::string& message) {
  std::fprintf(stderr, "drv-demo-pack: %s\n", message.c_str());
  return false;
}

bool read_file(const std::string& path, size_t size, bytes& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return fail("cannot open " + path);
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  if (out.size() != size)
    return fail(path + " is " + std::to_string(out.size()) + " bytes, expected " + std::to_string(size));
  return true;
}

bool read_text(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return fail("cannot open " + path);
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

// Writes through a temporary file beside the target, renamed over it when complete.
bool write_atomic(const std::string& path, const void* data, size_t size) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    f.close();
    if (!f) {
      std::remove(temp.c_str());
      return fail("cannot write " + temp);
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return fail("cannot rename " + temp + " to " + path);
  }
  return true;
}

uint32_t crc(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
}

// The board's memory images, filled from the assembled programs.
struct images {
  bytes main = bytes(0x10000, 0), alt_low, alt_high, bank, sound = bytes(0x10000, 0), avgprom, mathbox;
};

// A destination of the table: an image and its size.
bytes* destination(images& im, const std::string& name) {
  if (name == "main") return &im.main;
  if (name == "alt_low") return &im.alt_low;
  if (name == "alt_high") return &im.alt_high;
  if (name == "bank") return &im.bank;
  if (name == "sound") return &im.sound;
  if (name == "avgprom") return &im.avgprom;
  if (name == "mathbox") return &im.mathbox;
  return nullptr;
}

struct member {
  std::string name;
  bytes data;
};

// Cuts one table row's member out of the images; returns the row with "-" replaced by the CRC.
bool cut_row(images& im, const std::string& line, int line_number, member& out, std::string& row) {
  const std::string where = "template line " + std::to_string(line_number) + ": ";
  std::istringstream in(line);
  std::string name, size_text, chunk_text, dests, crc_text, extra;
  if (!(in >> name >> size_text >> chunk_text >> dests >> crc_text)) return fail(where + "expected 5 fields");
  if (in >> extra) return fail(where + "unexpected '" + extra + "'");
  if (crc_text != "-") return fail(where + "the CRC column must be '-' in the template");
  char* end = nullptr;
  const unsigned long size = std::strtoul(size_text.c_str(), &end, 10);
  if (*end || size == 0) return fail(where + "bad size '" + size_text + "'");
  const unsigned long chunk = std::strtoul(chunk_text.c_str(), &end, 10);
  if (*end || chunk == 0 || size % chunk) return fail(where + "bad chunk size '" + chunk_text + "'");
  std::vector<std::string> parts;
  for (size_t at = 0; at <= dests.size();) {
    const size_t comma = dests.find(',', at);
    parts.push_back(dests.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (parts.size() != size / chunk)
    return fail(where + std::to_string(size / chunk) + " chunks but " + std::to_string(parts.size()) + " destinations");
  out.name = name;
  out.data.clear();
  for (const std::string& part : parts) {
    const size_t colon = part.find(':');
    bytes* image = colon == std::string::npos ? nullptr : destination(im, part.substr(0, colon));
    if (!image) return fail(where + "bad destination '" + part + "'");
    const unsigned long offset = std::strtoul(part.c_str() + colon + 1, &end, 16);
    if (colon + 1 == part.size() || *end || offset + chunk > image->size())
      return fail(where + "destination '" + part + "' lies outside its image");
    out.data.insert(out.data.end(), image->begin() + static_cast<long>(offset),
                    image->begin() + static_cast<long>(offset + chunk));
  }
  char crc_hex[9];
  std::snprintf(crc_hex, sizeof crc_hex, "%08x", crc(out.data.data(), out.data.size()));
  row = name + " " + size_text + " " + chunk_text + " " + dests + " " + crc_hex;
  return true;
}

// The archive, written to a temporary file and renamed; members carry a fixed time so the same
// images always give the same file.
bool write_zip(const std::string& path, const std::vector<member>& members) {
  std::vector<zip_write_member> parts;
  for (const member& m : members) parts.push_back({m.name, m.data});
  bytes archive;
  std::string why;
  if (!zip_build(parts, archive, why)) return fail("cannot build " + path + ": " + why);
  return write_atomic(path, archive.data(), archive.size());
}

// The table as a C++ string literal, one source line per table line.
std::string cpp_source(const std::string& table) {
  std::string out =
      "// Generated by drv-demo-pack from programs/drv-demo-romset.txt: the sequel demo set's ROM\n"
      "// identification table.\n"
      "extern const char drv_rom_table_text[];\n"
      "const char drv_rom_table_text[] =\n";
  std::string line = "    \"";
  for (char c : table) {
    if (c == '"' || c == '\\') line += '\\';
    if (c == '\n') {
      out += line + "\\n\"\n";
      line = "    \"";
    } else {
      line += c;
    }
  }
  if (line != "    \"") out += line + "\"\n";
  return out + "    \"\";\n";
}

bool pack(char** argv) {
  bytes main_asm, alt_asm, bank_asm[4], sound_asm;
  images im;
  if (!read_file(argv[1], 0x10000, main_asm) || !read_file(argv[2], 0x10000, alt_asm) ||
      !read_file(argv[3], 0x10000, bank_asm[0]) || !read_file(argv[4], 0x10000, bank_asm[1]) ||
      !read_file(argv[5], 0x10000, bank_asm[2]) || !read_file(argv[6], 0x10000, bank_asm[3]) ||
      !read_file(argv[7], 0x10000, sound_asm) || !read_file(argv[8], 0x100, im.avgprom) ||
      !read_file(argv[9], 0x1000, im.mathbox))
    return false;
  std::string template_text;
  if (!read_text(argv[10], template_text)) return false;

  // The ROM parts of each CPU view; RAM and I/O stay zero as the loader leaves them.
  auto copy = [](const bytes& from, unsigned first, unsigned end, bytes& to, unsigned at) {
    std::copy(from.begin() + first, from.begin() + end, to.begin() + at);
  };
  copy(main_asm, 0x3000, 0x4000, im.main, 0x3000);
  copy(main_asm, 0x6000, 0x8000, im.main, 0x6000);
  copy(main_asm, 0xA000, 0x10000, im.main, 0xA000);
  im.alt_low.assign(alt_asm.begin() + 0x6000, alt_asm.begin() + 0x8000);
  im.alt_high.assign(alt_asm.begin() + 0xA000, alt_asm.end());
  for (const bytes& b : bank_asm) im.bank.insert(im.bank.end(), b.begin() + 0x8000, b.begin() + 0xA000);
  copy(sound_asm, 0x4000, 0x8000, im.sound, 0x4000);
  copy(sound_asm, 0xC000, 0x10000, im.sound, 0xC000);
  // Both CPUs start through their reset vectors: an unset vector means a broken build.
  for (const auto& [image, what] : {std::pair{&im.main, "main"}, std::pair{&im.sound, "sound"}}) {
    const unsigned reset = ((*image)[0xFFFE] << 8) | (*image)[0xFFFF];
    if (reset == 0xFFFF || reset < 0x4000) return fail(std::string("the ") + what + " program has no reset vector");
  }

  std::vector<member> members;
  std::string template_name = argv[10];
  template_name = template_name.substr(template_name.find_last_of('/') + 1);
  std::string table = "# Written by drv-demo-pack from " + template_name + ", the CRC-32 of each member filled in.\n";
  std::istringstream lines(template_text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') {
      table += line + "\n";
      continue;
    }
    member m;
    std::string row;
    if (!cut_row(im, line, number, m, row)) return false;
    for (const member& other : members)
      if (other.name == m.name) return fail("template line " + std::to_string(number) + ": " + m.name + " twice");
    members.push_back(std::move(m));
    table += row + "\n";
  }
  if (members.empty()) return fail(std::string(argv[10]) + " has no rows");

  const std::string cpp = cpp_source(table);
  return write_zip(argv[11], members) && write_atomic(argv[12], table.data(), table.size()) &&
         write_atomic(argv[13], cpp.data(), cpp.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 14) {
    std::fprintf(stderr,
                 "usage: drv-demo-pack MAIN ALT BANK0 BANK1 BANK2 BANK3 SOUND AVGPROM MATHBOX TEMPLATE ZIP TABLE "
                 "CPP\n");
    return 2;
  }
  return pack(argv) ? 0 : 1;
}
