// Sequel ROM set: identification table parser and drv.zip loader.
#include "machine/drevanth/drv_rom_set.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "base/log.h"
#include "base/table_text.h"
#include "base/zip_reader.h"
#include "machine/board/rom_search_help.h"
#include "machine/board/rom_set.h"

namespace {

// Ties the name a table row writes to its image and to that image's size. The parser looks entries
// up by name; the range check and the message texts look them up by enumerator.
struct dest_info {
  const char* name;
  drv_dest dest;
  // Image size in bytes, so a chunk may end exactly at this offset but not beyond it.
  uint32_t size;
};

// The sizes come from the members themselves, so the range check follows a resized image. A new
// destination needs an entry here and a case in image_of.
constexpr dest_info dest_table[] = {
    {"main", drv_dest::main, sizeof(drv_images::main)},
    {"alt_low", drv_dest::alt_low, sizeof(drv_images::alt_low)},
    {"alt_high", drv_dest::alt_high, sizeof(drv_images::alt_high)},
    {"bank", drv_dest::bank, sizeof(drv_images::bank)},
    {"sound", drv_dest::sound, sizeof(drv_images::sound)},
    {"avgprom", drv_dest::avgprom, sizeof(drv_images::avgprom)},
    {"mathbox", drv_dest::mathbox, sizeof(drv_images::mathbox)},
};

// Exact, case-sensitive match. Returns null for an unknown name, which parse_row reports;
// otherwise the pointer is into the constant table and stays valid.
const dest_info* find_dest(const std::string& name) {
  for (const dest_info& d : dest_table) {
    if (name == d.name) return &d;
  }
  return nullptr;
}

const dest_info& info_of(drv_dest dest) {
  for (const dest_info& d : dest_table) {
    if (d.dest == dest) return d;
  }
  return dest_table[0];  // every enumerator is in the table
}

// Gives the start of the image only. The caller adds the chunk offset, which row_error has already
// held against the size info_of gives for the same destination.
uint8_t* image_of(drv_images& img, drv_dest dest) {
  switch (dest) {
    case drv_dest::main: return img.main;
    case drv_dest::alt_low: return img.alt_low;
    case drv_dest::alt_high: return img.alt_high;
    case drv_dest::bank: return img.bank;
    case drv_dest::sound: return img.sound;
    case drv_dest::avgprom: return img.avgprom;
    case drv_dest::mathbox: return img.mathbox;
  }
  return img.main;
}

// Writes a place the way the table does, with a hex offset and no 0x: offset 24576 in bank gives
// "bank:6000". The longest name has 8 characters, so with the colon, 8 hex digits and the
// terminator the text fits the buffer.
std::string place_text(const drv_chunk_dest& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%s:%X", info_of(d.dest).name, static_cast<unsigned>(d.offset));
  return text;
}

// Why a row cannot be loaded as it stands, or "". The loader checks this again before writing,
// so a table built in code cannot write outside an image either; sums are 64-bit so no offset
// wraps around into the image.
std::string row_error(const drv_rom_row& r) {
  if (r.size == 0) return "size is 0";
  // Has to come before the remainder and the division below, which would otherwise divide by zero.
  if (r.chunk == 0) return "chunk size is 0";
  if (r.size % r.chunk != 0)
    return "size " + std::to_string(r.size) + " is not a multiple of chunk size " + std::to_string(r.chunk);
  const uint32_t chunks = r.size / r.chunk;
  // A row of 16384 bytes in chunks of 8192 needs exactly two destinations. The loader relies on
  // this when it steps through the file by destination index.
  if (r.dests.size() != chunks) {
    return std::to_string(r.dests.size()) + " destinations for " + std::to_string(chunks) + " chunks";
  }
  for (const drv_chunk_dest& d : r.dests) {
    // With bank at 0x8000 bytes and a chunk of 0x2000, offset 0x6000 ends at 0x8000 and fits,
    // while 0x6001 is refused.
    if (uint64_t{d.offset} + r.chunk > info_of(d.dest).size) return "chunk at " + place_text(d) + " does not fit";
  }
  // The loader's message for a missing ROM prints crcs[0], so a row must carry at least one.
  if (r.crcs.empty()) return "no CRC given";
  return "";
}

// Compares half-open ranges, so chunks that only touch do not overlap: 0x2000 bytes at 0 and at
// 0x2000 are both accepted. The sums are 64-bit so that a large offset cannot wrap.
bool chunks_overlap(const drv_chunk_dest& a, uint32_t a_size, const drv_chunk_dest& b, uint32_t b_size) {
  return a.dest == b.dest && uint64_t{a.offset} < uint64_t{b.offset} + b_size &&
         uint64_t{b.offset} < uint64_t{a.offset} + a_size;
}

// Two chunks writing the same bytes would lose one ROM's contents without a word: "" or the first
// chunk of row that meets one of its own or of the rows before it.
std::string overlap_error(const drv_rom_table& table, const std::vector<int>& lines, const drv_rom_row& row) {
  for (size_t a = 0; a < row.dests.size(); ++a) {
    // The row is not in the table yet, so its own chunks are compared here; starting at a + 1
    // takes each pair once and never a chunk with itself.
    for (size_t b = a + 1; b < row.dests.size(); ++b) {
      if (chunks_overlap(row.dests[a], row.chunk, row.dests[b], row.chunk)) {
        return "chunks at " + place_text(row.dests[a]) + " and " + place_text(row.dests[b]) + " overlap";
      }
    }
    for (size_t r = 0; r < table.rows.size(); ++r) {
      for (const drv_chunk_dest& theirs : table.rows[r].dests) {
        if (chunks_overlap(row.dests[a], row.chunk, theirs, table.rows[r].chunk)) {
          return "chunk at " + place_text(row.dests[a]) + " overlaps " + table.rows[r].name + " (line " +
                 std::to_string(lines[r]) + ")";
        }
      }
    }
  }
  return "";
}

// "" or why the row on this line is bad; parsed into row.
std::string parse_row(std::istringstream& fields, const std::string& name, drv_rom_row& row) {
  std::string size_text, chunk_text, dest_text;
  // Takes only the three fixed fields; the CRCs stay in the stream for the loop at the end.
  if (!(fields >> size_text >> chunk_text >> dest_text)) {
    return "expected NAME SIZE CHUNK DEST:OFFSET[,DEST:OFFSET...] CRC32...";
  }
  row.name = name;
  if (!parse_plain_decimal(size_text, row.size) || row.size == 0) return "bad size '" + size_text + "'";
  if (!parse_plain_decimal(chunk_text, row.chunk) || row.chunk == 0) return "bad chunk size '" + chunk_text + "'";
  std::istringstream places(dest_text);
  std::string place;
  // An empty piece between two commas has no colon and is refused below. getline yields no piece
  // after a final comma, so that case needs its own test after the loop.
  while (std::getline(places, place, ',')) {
    const auto colon = place.find(':');
    if (colon == std::string::npos) return "bad destination '" + place + "' (expected DEST:OFFSET)";
    const dest_info* info = find_dest(place.substr(0, colon));
    if (!info) return "unknown destination '" + place.substr(0, colon) + "'";
    drv_chunk_dest d{info->dest, 0};
    if (!parse_plain_hex(place.substr(colon + 1), d.offset)) return "bad offset '" + place.substr(colon + 1) + "'";
    row.dests.push_back(d);
  }
  // back() is valid because a successful extraction leaves at least one character.
  if (dest_text.back() == ',') return "bad destination '' (expected DEST:OFFSET)";
  std::string crc;
  while (fields >> crc) {
    uint32_t value = 0;
    // The length test makes leading zeros compulsory, so a CRC with a dropped digit is refused
    // instead of being read as a smaller number.
    if (crc.size() != 8 || !parse_plain_hex(crc, value)) return "bad CRC '" + crc + "' (expected 8 hex digits)";
    row.crcs.push_back(value);
  }
  // The checks that relate fields to each other wait until all of them are parsed.
  return row_error(row);
}

// Both failures stop the load, but they are logged differently: absent means no member matched,
// unreadable means one matched and could not be extracted.
enum class member_result { loaded, absent, unreadable };

// "1A2B3C4D" or "1A2B3C4D or 5E6F7A8B": the CRCs a row accepts.
std::string crc_list(const drv_rom_row& row) {
  std::string text;
  for (const uint32_t crc : row.crcs) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(crc));
    text += (text.empty() ? "" : " or ") + std::string(hex);
  }
  return text;
}

// The first member (archive order) with the row's size and one of its CRCs, extracted into out;
// why names the member and says what is wrong with it when it cannot be read.
member_result find_row(const zip_archive& z, const drv_rom_row& row, uint8_t* out, std::string& why) {
  for (size_t i = 0; i < z.entries.size(); ++i) {
    const zip_entry& e = z.entries[i];
    // out has room for row.size bytes, so only a member recorded with exactly that size may go on
    // to extraction.
    if (e.zip64 || e.size != row.size) continue;
    bool accepted = false;
    for (const uint32_t crc : row.crcs) accepted = accepted || e.crc == crc;
    if (!accepted) continue;
    // The first match decides: if it cannot be extracted, later members are not tried. The check
    // uses the member's own CRC, which is the one the row accepted.
    return extract_checked(z, i, out, row.size, e.crc, &why) ? member_result::loaded : member_result::unreadable;
  }
  return member_result::absent;
}

}  // namespace

// Replaces whatever the table held and stops at the first bad line. A null text counts as empty
// and so ends in the "no rows" error.
std::string parse_drv_rom_table(const char* text, drv_rom_table& table) {
  table.rows.clear();
  // Runs parallel to table.rows: both grow together below, and overlap_error indexes both with the
  // same r.
  std::vector<int> lines;  // line of each row, for overlap messages
  std::istringstream in(text ? text : "");
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number in a message is the line's place in the
    // text.
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string name;
    if (!(fields >> name)) continue;
    drv_rom_row row;
    std::string problem = parse_row(fields, name, row);
    // Runs only on a row that passed its own checks, and before the row is added, or it would
    // overlap itself.
    if (problem.empty()) problem = overlap_error(table, lines, row);
    if (!problem.empty()) {
      table.rows.clear();
      return "line " + std::to_string(number) + ": " + problem;
    }
    table.rows.push_back(std::move(row));
    lines.push_back(number);
  }
  if (table.rows.empty()) return "no rows in the table";
  return "";
}

// Only an absent file leads to the built-in table. A file that exists but cannot be read or parsed
// is an error, so a mistake in it is not hidden by falling back.
int choose_drv_rom_table(const char* builtin_text, const char* romdir, drv_rom_table& table, char* error,
                         size_t error_size) {
  const std::string path = std::string(romdir) + "/drv-romset.txt";
  std::string text;
  int reason = 0;
  switch (read_text_file(path, text, reason)) {
    case file_result::absent: {
      const std::string problem = parse_drv_rom_table(builtin_text, table);
      if (problem.empty()) return 0;
      std::snprintf(error, error_size, "built-in ROM identification table: %s", problem.c_str());
      LOG_ERROR_F("%s", error);
      return 1;
    }
    case file_result::unreadable:
      std::snprintf(error, error_size, "cannot read %s: %s", path.c_str(), std::strerror(reason));
      LOG_ERROR_F("%s", error);
      return 1;
    case file_result::read: break;
  }
  const std::string problem = parse_drv_rom_table(text.c_str(), table);
  if (!problem.empty()) {
    std::snprintf(error, error_size, "%s: %s", path.c_str(), problem.c_str());
    LOG_ERROR_F("%s", error);
    return 1;
  }
  LOG_INFO_F("ROM identification table from %s (%zu rows)", path.c_str(), table.rows.size());
  return 0;
}

int load_drv_rom_set(const drv_rom_table& table, const char* romdir, drv_images& images, char* error,
                     size_t error_size) {
  // Done before any check, so each early return below leaves the images zero-filled.
  std::memset(&images, 0, sizeof images);
  // Without this test an empty table would pass through both loops and report success with blank
  // images.
  if (table.rows.empty()) {
    std::snprintf(error, error_size, "ROM identification table: no rows");
    LOG_ERROR_F("%s", error);
    return 1;
  }
  for (size_t r = 0; r < table.rows.size(); ++r) {
    if (const std::string problem = row_error(table.rows[r]); !problem.empty()) {
      // Counts rows from 1, not lines of the text, since a table built in code has no lines.
      std::snprintf(error, error_size, "ROM identification table: row %zu (%s): %s", r + 1, table.rows[r].name.c_str(),
                    problem.c_str());
      LOG_ERROR_F("%s", error);
      return 1;
    }
  }

  const std::string archive = std::string(romdir) + "/drv.zip";
  zip_archive z;
  std::string why_not;
  // The caller's text tells the user what to put where; the reason the open failed goes to the log
  // only.
  if (zip_open_file(archive, z, why_not) != zip_open_status::opened) {
    std::snprintf(error, error_size, "cannot open %s\n\nPut your MAME 'drv' ROM set (drv.zip) in that folder.%s",
                  archive.c_str(), rom_search_help(romdir).c_str());
    LOG_ERROR_F("cannot open %s: %s", archive.c_str(), why_not.c_str());
    return 1;
  }

  // Rows land in a scratch set (value-initialised: zero) that reaches the caller only complete.
  // The first row that fails gives the message; every row is looked for, so that the log names
  // all that are missing or damaged.
  const auto scratch = std::make_unique<drv_images>();
  std::vector<uint8_t> file;
  bool complete = true;
  for (const drv_rom_row& row : table.rows) {
    // Sized anew for each row, because find_row writes row.size bytes through the bare pointer.
    file.assign(row.size, 0);
    std::string why;
    const member_result found = find_row(z, row, file.data(), why);
    if (found != member_result::loaded) {
      // Only the first failure fills error; later ones reach the log alone.
      if (complete) {
        std::snprintf(error, error_size,
                      "ROM %s (CRC %08X) is missing from %s/drv.zip\n\nPut your MAME 'drv' ROM set (drv.zip) in that "
                      "folder.%s",
                      row.name.c_str(), static_cast<unsigned>(row.crcs[0]), romdir, rom_search_help(romdir).c_str());
      }
      complete = false;
      if (found == member_result::absent) {
        LOG_ERROR_F("%s: ROM %s (%u bytes, CRC %s) is not in the archive", archive.c_str(), row.name.c_str(),
                    static_cast<unsigned>(row.size), crc_list(row).c_str());
      } else {
        LOG_ERROR_F("%s: ROM %s (%u bytes, CRC %s): %s", archive.c_str(), row.name.c_str(),
                    static_cast<unsigned>(row.size), crc_list(row).c_str(), why.c_str());
      }
      continue;
    }
    for (size_t i = 0; i < row.dests.size(); ++i) {
      // Chunk i starts at i * chunk in the file: with 8192-byte chunks, i = 1 copies bytes 8192 to
      // 16383. The row_error pass above keeps both ends of the copy in range.
      std::memcpy(image_of(*scratch, row.dests[i].dest) + row.dests[i].offset, file.data() + i * row.chunk, row.chunk);
    }
  }
  if (!complete) return 1;
  std::memcpy(&images, scratch.get(), sizeof images);
  return 0;
}
