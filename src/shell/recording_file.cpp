// Recording files: header, change-coded controls, checksums, end, CRC.
#include "shell/recording_file.h"

#include <cstdio>
#include <cstring>

#include "base/zip_reader.h"

namespace {

// Turns a recording into file bytes and back, and tells whether it fits the ROM set at hand.
// Encoding appends fields through a little-endian writer, merges control changes and checksums by
// pass, and closes with a CRC. Decoding settles magic, version and CRC first, then reads the same
// fields in the same order and expands the changes to one snapshot per pass again. The fields
// carry no names, so both sides must change together.
constexpr char magic[8] = {'C', 'V', 'I', 'N', 'P', 'U', 'T', '\x1A'};
// The change mask has 16 bits, one per byte of control_state, so the struct may not grow past 16
// bytes. Its member order is part of the format, because bit b stands for byte b in memory.
constexpr int control_bytes = static_cast<int>(sizeof(control_state));
enum : uint8_t { record_controls = 1, record_checksum = 2, record_end = 3 };

struct writer {
  std::vector<uint8_t>& out;
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) { u8(static_cast<uint8_t>(v)), u8(static_cast<uint8_t>(v >> 8)); }
  void u32(uint32_t v) { u16(static_cast<uint16_t>(v)), u16(static_cast<uint16_t>(v >> 16)); }
  void u64(uint64_t v) { u32(static_cast<uint32_t>(v)), u32(static_cast<uint32_t>(v >> 32)); }
  void bytes(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
};

// The first read past size sets failed, and from then on reads return 0 or copy nothing, so the
// decoder can take several fields and test once.
struct reader {
  const uint8_t* p;
  size_t size, pos = 0;
  bool failed = false;
  bool have(size_t n) {
    // pos never exceeds size, so the subtraction cannot wrap, while pos + n could for a huge n.
    if (failed || size - pos < n) failed = true;
    return !failed;
  }
  uint8_t u8() { return have(1) ? p[pos++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
  uint32_t u32() { return u16() | static_cast<uint32_t>(u16()) << 16; }
  uint64_t u64() { return u32() | static_cast<uint64_t>(u32()) << 32; }
  void bytes(uint8_t* out, size_t n) {
    if (!have(n)) return;
    std::memcpy(out, p + pos, n);
    pos += n;
  }
};

const uint8_t* bytes_of(const control_state& c) { return reinterpret_cast<const uint8_t*>(&c); }

// The statistics in a fixed order.
uint32_t* stat_fields(machine_stats& s, int i) {
  // The position here is the position in the end record, so reordering would misread existing
  // files. A new entry must also raise stat_count.
  uint32_t* const fields[] = {&s.passes, &s.pictures, &s.irqs, &s.irqs_lost, &s.resets, &s.watchdog_bites,
                              &s.sound_resets, &s.swi, &s.phase, &s.vectors, &s.quit};
  return fields[i];
}
constexpr int stat_count = 11;

}  // namespace

std::vector<uint8_t> encode_recording(const recording& r) {
  std::vector<uint8_t> out(magic, magic + sizeof magic);
  writer w{out};
  w.u32(recording_format_version);
  char name[8] = {};
  // Longer names are cut to 8 bytes and shorter ones padded with zeros; the decoder's ninth byte
  // ends a name that fills all eight.
  std::memcpy(name, r.game.data(), std::min(r.game.size(), sizeof name));
  w.bytes(reinterpret_cast<const uint8_t*>(name), sizeof name);
  w.u32(static_cast<uint32_t>(r.revision));
  w.u8(r.dsw0), w.u8(r.dsw1), w.u8(r.widescreen ? 1 : 0);
  w.u32(r.first_pass);
  w.u32(static_cast<uint32_t>(r.sizes.size()));
  // A missing CRC is written as 0, so that the count above still matches the number of pairs.
  for (size_t i = 0; i < r.sizes.size(); ++i) w.u32(r.sizes[i]), w.u32(i < r.crcs.size() ? r.crcs[i] : 0);
  w.bytes(r.nvram, sizeof r.nvram);
  w.u32(static_cast<uint32_t>(r.state.size()));
  w.bytes(r.state.data(), r.state.size());

  // Controls as changes from the pass before (all idle-zero before the first), checksums in pass
  // order between them.
  control_state last{};
  size_t next_checksum = 0;
  for (size_t i = 0; i < r.controls.size(); ++i) {
    const uint32_t pass = r.first_pass + 1 + static_cast<uint32_t>(i);
    const uint8_t* now = bytes_of(r.controls[i]);
    const uint8_t* before = bytes_of(last);
    uint16_t mask = 0;
    for (int b = 0; b < control_bytes; ++b)
      if (now[b] != before[b]) mask = static_cast<uint16_t>(mask | 1u << b);
    // An unchanged pass writes nothing; the decoder fills it in from the pass numbers. If bytes 0
    // and 1 change, mask is 3 and the record takes 1 + 4 + 2 + 2 = 9 bytes.
    if (mask != 0) {
      w.u8(record_controls), w.u32(pass), w.u16(mask);
      for (int b = 0; b < control_bytes; ++b)
        if (mask & (1u << b)) w.u8(now[b]);
    }
    last = r.controls[i];
    // Relies on the checksums being sorted by pass, as only the next one is looked at.
    while (next_checksum < r.checksums.size() && r.checksums[next_checksum].pass <= pass) {
      w.u8(record_checksum), w.u32(r.checksums[next_checksum].pass), w.u32(r.checksums[next_checksum].value);
      ++next_checksum;
    }
  }
  for (; next_checksum < r.checksums.size(); ++next_checksum)
    w.u8(record_checksum), w.u32(r.checksums[next_checksum].pass), w.u32(r.checksums[next_checksum].value);
  if (r.ended) {
    w.u8(record_end), w.u32(r.final_pass);
    machine_stats s = r.final_stats;
    w.u64(s.cycles);
    for (int i = 0; i < stat_count; ++i) w.u64(*stat_fields(s, i));
  }
  // The CRC is computed before its own four bytes are appended, so this must stay the last write.
  w.u32(zip_crc32(out.data(), out.size()));
  return out;
}

bool decode_recording(const std::vector<uint8_t>& file, recording& r, std::string& why) {
  r = recording{};
  // Magic, version and CRC need 16 bytes; with fewer, the subtractions of 4 below could wrap.
  if (file.size() < sizeof magic + 8 || std::memcmp(file.data(), magic, sizeof magic) != 0) {
    why = "not a recording";
    return false;
  }
  // The reader's size leaves out the closing CRC, so no record can run into it.
  reader in{file.data(), file.size() - 4, sizeof magic};
  const uint32_t version = in.u32();
  // Tested ahead of the CRC, so a newer format is reported as such and not as damage.
  if (version > recording_format_version) {
    why = "written by a newer program (format " + std::to_string(version) + ", this program reads up to " +
          std::to_string(recording_format_version) + ")";
    return false;
  }
  const size_t end = file.size() - 4;
  const uint32_t stored_crc = static_cast<uint32_t>(file[end]) | static_cast<uint32_t>(file[end + 1]) << 8 |
                              static_cast<uint32_t>(file[end + 2]) << 16 | static_cast<uint32_t>(file[end + 3]) << 24;
  if (version == 0 || zip_crc32(file.data(), end) != stored_crc) {
    why = "damaged: its checksum does not match";
    return false;
  }
  char name[9] = {};
  in.bytes(reinterpret_cast<uint8_t*>(name), 8);
  r.game = name;
  r.revision = static_cast<int32_t>(in.u32());
  r.dsw0 = in.u8(), r.dsw1 = in.u8(), r.widescreen = in.u8() != 0;
  r.first_pass = in.u32();
  const uint32_t images = in.u32();
  if (images > 64) in.failed = true;
  for (uint32_t i = 0; i < images && !in.failed; ++i) r.sizes.push_back(in.u32()), r.crcs.push_back(in.u32());
  in.bytes(r.nvram, sizeof r.nvram);
  const uint32_t state_size = in.u32();
  // Checked before the range is formed, so a length beyond the file fails without copying
  // anything.
  if (in.have(state_size)) {
    r.state.assign(file.data() + in.pos, file.data() + in.pos + state_size);
    in.pos += state_size;
  }
  control_state now{};
  uint32_t pass = r.first_pass;  // the pass whose controls were added last
  while (!in.failed && in.pos < in.size && !r.ended) {
    const uint8_t tag = in.u8();
    if (tag == record_controls) {
      const uint32_t at = in.u32();
      const uint16_t mask = in.u16();
      // Control records must go strictly forward in passes, and a mask bit beyond the struct's
      // last byte counts as damage.
      if (at <= pass || mask >= (1u << control_bytes)) in.failed = true;
      // Repeats the old controls for the passes skipped. With pass at 100 and a record at 104,
      // this adds 101 to 103, and the push below adds 104.
      for (; !in.failed && pass + 1 < at; ++pass) r.controls.push_back(now);
      uint8_t* bytes = reinterpret_cast<uint8_t*>(&now);
      for (int b = 0; b < control_bytes && !in.failed; ++b)
        if (mask & (1u << b)) bytes[b] = in.u8();
      r.controls.push_back(now);
      pass = at;
    } else if (tag == record_checksum) {
      const uint32_t at = in.u32(), value = in.u32();
      r.checksums.push_back({at, value});
    } else if (tag == record_end) {
      r.final_pass = in.u32();
      if (r.final_pass < pass) in.failed = true;
      // The passes after the last change have no record, so the final pass tells how many more
      // copies to add: a last change at 104 and an end at 110 give six.
      for (; !in.failed && pass < r.final_pass; ++pass) r.controls.push_back(now);
      r.final_stats.cycles = in.u64();
      for (int i = 0; i < stat_count; ++i) *stat_fields(r.final_stats, i) = static_cast<uint32_t>(in.u64());
      r.ended = !in.failed;
    } else {
      in.failed = true;
    }
  }
  // The loop stops at the end record, so bytes left after it are damage too.
  if (in.failed || in.pos != in.size) {
    why = "damaged: its records do not read";
    return false;
  }
  return true;
}

// Reports the first difference found, in the order game, image count, image. The indexing needs
// crcs as long as sizes on both sides; decode_recording adds them in pairs.
std::string recording_mismatch(const recording& r, const char* game, const std::vector<uint32_t>& sizes,
                               const std::vector<uint32_t>& crcs) {
  if (r.game != game) return "it was recorded with the game '" + r.game + "', not '" + game + "'";
  if (r.sizes.size() != sizes.size()) return "it was recorded with another ROM set (another number of images)";
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (r.sizes[i] != sizes[i] || r.crcs[i] != crcs[i]) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "it was recorded with another ROM set: image %u is %u bytes with CRC-32 %08X there, %u bytes with "
                    "CRC-32 %08X here",
                    static_cast<unsigned>(i + 1), static_cast<unsigned>(r.sizes[i]), static_cast<unsigned>(r.crcs[i]),
                    static_cast<unsigned>(sizes[i]), static_cast<unsigned>(crcs[i]));
      return text;
    }
  }
  return "";
}
