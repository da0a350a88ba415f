// Reading the sequel demo set for the tests (see drv_set.h).
#include "drv_set.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

namespace drv_test {

// A file that cannot be opened gives an empty string, the same as an empty file; load_demo_set
// relies on this to notice a missing table. Binary mode keeps the bytes unchanged on every
// platform.
std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

uint32_t crc32_of(const std::vector<uint8_t>& data) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size())));
}

// The pointer leads into this object, so writes through it change the image itself, and it must
// not outlive the object. Names match exactly, case included; an unknown one gives nullptr.
std::vector<uint8_t>* drv_images::by_name(const std::string& name) {
  if (name == "main") return &main;
  if (name == "alt_low") return &alt_low;
  if (name == "alt_high") return &alt_high;
  if (name == "bank") return &bank;
  if (name == "sound") return &sound;
  if (name == "avgprom") return &avgprom;
  if (name == "mathbox") return &mathbox;
  return nullptr;
}

namespace {

// Up to `digits` hex digits, nothing else.
bool hex_value(const std::string& text, size_t digits, uint32_t& value) {
  if (text.empty() || text.size() > digits) return false;
  value = 0;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    // Setting bit 0x20 folds upper case to lower, so 'B' and 'b' both give 11. "1F" goes 1, then 1
    // * 16 + 15 = 31.
    value = value * 16 +
            static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return true;
}

}  // namespace

// A row reads: name, size, chunk, comma-separated image:offset list, then one or more CRCs. Size
// and chunk are decimal, offsets and CRCs hex. Parsing stops at the first bad line, and rows
// before it stay in the vector.
std::string parse_table(const std::string& text, std::vector<table_row>& rows) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream in(line);
    std::string name, dests, crc;
    table_row row;
    // Blank and '#' lines are skipped but still counted, so error messages give the true line
    // number.
    if (!(in >> name) || name[0] == '#') continue;
    if (!(in >> row.size >> row.chunk >> dests)) return "line " + std::to_string(number) + ": short row";
    row.name = name;
    const std::string where = "line " + std::to_string(number) + ": ";
    std::istringstream d(dests);
    for (std::string part; std::getline(d, part, ',');) {
      const size_t colon = part.find(':');
      uint32_t offset = 0;
      if (colon == std::string::npos || !hex_value(part.substr(colon + 1), 6, offset))
        return where + "bad destination " + part;
      row.dests.push_back({part.substr(0, colon), offset});
    }
    while (in >> crc) {
      uint32_t value = 0;
      // Exactly eight digits are required, so a CRC written without its leading zeros is rejected.
      if (crc.size() != 8 || !hex_value(crc, 8, value)) return where + "bad CRC " + crc;
      row.crcs.push_back(value);
    }
    // load_demo_set reads crcs[0] unconditionally, which is valid only because of this check.
    if (row.crcs.empty()) return where + "no CRC";
    rows.push_back(row);
  }
  return "";
}

// On failure, members already read stay in the vector. Each return after a successful open closes
// the archive first.
std::string read_zip(const std::string& path, std::vector<zip_member>& members) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!zip) return "cannot open " + path;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_file_t* f = zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) == 0
                        ? zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0)
                        : nullptr;
    if (!f) {
      zip_close(zip);
      return "cannot read member " + std::to_string(i) + " of " + path;
    }
    // The name is copied while the archive is open, because st.name points to memory the archive
    // owns.
    zip_member m{st.name, std::vector<uint8_t>(st.size)};
    const zip_int64_t got = zip_fread(f, m.data.data(), st.size);
    zip_fclose(f);
    // zip_fread returns -1 on error, so this one comparison catches failed reads as well as short
    // ones.
    if (got != static_cast<zip_int64_t>(st.size)) {
      zip_close(zip);
      return "short read of " + m.name;
    }
    members.push_back(std::move(m));
  }
  zip_close(zip);
  return "";
}

// On an error, rows handled earlier have already been copied, so the images may be partly filled.
std::string load_demo_set(drv_images& images) {
  std::vector<table_row> rows;
  const std::string table = read_text(CORVANE_DRV_ROMSET_TABLE);
  if (table.empty()) return "cannot read " CORVANE_DRV_ROMSET_TABLE;
  std::string error = parse_table(table, rows);
  std::vector<zip_member> members;
  if (error.empty()) error = read_zip(CORVANE_DRV_ZIP, members);
  if (!error.empty()) return error;
  for (const table_row& row : rows) {
    const zip_member* found = nullptr;
    // Members are matched by content, so their file names don't matter. Only the row's first CRC
    // is compared, and the last matching member wins.
    for (const zip_member& m : members)
      if (m.data.size() == row.size && crc32_of(m.data) == row.crcs[0]) found = &m;
    if (!found) return row.name + " is missing from " CORVANE_DRV_ZIP;
    // Destination i receives the i-th chunk of the member: with a chunk of 2048, the second
    // destination gets bytes 2048 to 4095.
    for (size_t i = 0; i < row.dests.size(); ++i) {
      std::vector<uint8_t>* image = images.by_name(row.dests[i].image);
      if (!image || row.dests[i].offset + row.chunk > image->size()) return row.name + ": bad destination";
      std::copy(found->data.begin() + static_cast<long>(i * row.chunk),
                found->data.begin() + static_cast<long>((i + 1) * row.chunk), image->begin() + row.dests[i].offset);
    }
  }
  return "";
}

// Run this once, after load_demo_set: some patches adjust the words already present, so a second
// call would shift them again.
void widen(drv_images& im) {
  auto put = [](std::vector<uint8_t>& image, uint32_t at, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + at);
  };
  put(im.main, 0x33B0, {0x1F, 0xC4});
  put(im.main, 0x3424, {0x00, 0x3C});
  put(im.main, 0x3498, {0x1F, 0xA8});
  put(im.main, 0x349E, {0x00, 0x58});
  for (uint32_t at : {0xAA4A, 0xAA4F, 0xAAC4, 0xAACE, 0xAAF7, 0xAB18, 0xAB1C, 0xAB20, 0xAB24}) {
    // The big-endian word drops by 0xAA and is kept to 13 bits: 0x0154 becomes 0x00AA, while
    // 0x0050 wraps to 0x1FA6.
    const unsigned w = ((im.main[at] << 8) | im.main[at + 1]) - 0xAA;
    put(im.main, at, {static_cast<uint8_t>((w >> 8) & 0x1F), static_cast<uint8_t>(w)});
  }
  put(im.alt_low, 0x1F00,
      {0x34, 0x06, 0xFC, 0x50, 0x70, 0x58, 0x49, 0xED, 0xE3, 0xEC, 0x62, 0xA3, 0xE1, 0x32, 0x62, 0x39});
  put(im.alt_low, 0x1B5A, {0xBD, 0x7F, 0x00});
  put(im.alt_low, 0x1C6A, {0xBD, 0x7F, 0x00});
  // As signed big-endian words, these bytes are -704 and those of the next loop 704, the cursor
  // limit the wide-mode test expects.
  for (uint32_t at : {0x39B4u, 0x39B9u}) put(im.alt_high, at, {0xFD, 0x40});
  for (uint32_t at : {0x39BEu, 0x39C3u}) put(im.alt_high, at, {0x02, 0xC0});
  const struct {
    uint32_t first;
    int by;
  } pairs[] = {{0x76B9, 60}, {0x76C1, 60}, {0x76D9, 60}, {0x76C9, 88}, {0x76E1, 88}};
  // Each entry covers two adjacent signed words, the first lowered and the second raised by the
  // same amount: -200 and 400 with 60 become -260 and 460.
  for (const auto& p : pairs) {
    auto word = [&](uint32_t at) { return static_cast<int16_t>((im.bank[at] << 8) | im.bank[at + 1]); };
    auto set = [&](uint32_t at, int v) { put(im.bank, at, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); };
    const int a = word(p.first), b = word(p.first + 2);
    // A pair of zeros stays untouched instead of becoming -by and +by.
    if (a == 0 && b == 0) continue;
    set(p.first, a - p.by);
    set(p.first + 2, b + p.by);
  }
}

std::vector<listing_line> read_listing(const std::string& path) {
  std::vector<listing_line> out;
  std::istringstream lines(read_text(path));
  std::string line;
  while (std::getline(lines, line)) {
    // "AAAA  BBBBBBBBBB+ source": address, up to five bytes in hex, '+' when there were more.
    if (line.size() < 18 || line[4] != ' ' || !std::all_of(line.begin(), line.begin() + 4, [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c));
        }))
      continue;
    listing_line l{static_cast<uint32_t>(std::stoul(line.substr(0, 4), nullptr, 16)), {}, false, line.substr(18)};
    const std::string hex = line.substr(6, 11);
    // Padding or '+' ends the loop. The 11-character field holds ten digits and the '+' column, so
    // at most five bytes are taken.
    for (size_t i = 0; i + 1 < hex.size() && std::isxdigit(static_cast<unsigned char>(hex[i])); i += 2)
      l.bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    l.more = hex.find('+') != std::string::npos;
    if (!l.bytes.empty()) out.push_back(l);
  }
  return out;
}

// Only a line's start address matches: if a line at 0x4000 emits three bytes, 0x4001 finds
// nothing. The first match is returned, and the pointer is good only while the vector is
// unchanged.
const listing_line* line_at(const std::vector<listing_line>& lines, uint32_t address) {
  for (const listing_line& l : lines)
    if (l.address == address) return &l;
  return nullptr;
}

}  // namespace drv_test
