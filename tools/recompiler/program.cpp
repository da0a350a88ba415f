// ROM images, memory maps and instruction decoding for the generator.
#include "program.h"

#include <cstdio>
#include <fstream>

#include "m6809/disasm.h"

namespace recomp {

// The mask limits the text to four digits, which decode relies on when it cuts off the first two
// to print a byte.
std::string hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  return buf;
}

std::string place_name(place p) {
  std::string s(p.bank ? "1:$" : "$");
  s += hex4(p.address);
  return s;
}

namespace {

bool read_exact(const std::string& path, size_t size, std::vector<uint8_t>& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = path + ": cannot open the image";
    return false;
  }
  // One byte more than wanted is requested, so an oversized file shows up without asking for its
  // length: for 8192 bytes, a count of 8193 means too large. A short read sets the stream's fail
  // state, but gcount still tells how many bytes arrived.
  out.assign(size + 1, 0);
  f.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size + 1));
  const size_t got = static_cast<size_t>(f.gcount());
  if (got != size) {
    error = path + ": image is " + (got > size ? "larger than " : std::to_string(got) + " bytes, not ") +
            std::to_string(size) + " bytes";
    return false;
  }
  out.resize(size);
  return true;
}

}  // namespace

bool load_images(const std::string& main_path, const std::string& bank1_path, rom_images& out, std::string& error) {
  // Clears whatever an earlier load left, so an omitted second bank is empty and not stale.
  out = rom_images{};
  out.main_path = main_path;
  out.bank1_path = bank1_path;
  if (!read_exact(main_path, 0x10000, out.main, error)) return false;
  if (!bank1_path.empty() && !read_exact(bank1_path, 0x2000, out.bank1, error)) return false;
  return true;
}

// In the main map the tests run upward, so each one needs only its upper bound: $4300 fails the
// first two and lands in io.
region program::classify(uint16_t addr) const {
  switch (desc->map) {
    case memory_map::flat: return region::ram;
    case memory_map::main:
      if (addr < 0x3000) return region::ram;
      if (addr < 0x4300) return region::rom;
      if (addr < 0x4800) return region::io;
      if (addr < 0x6000) return region::ram;
      if (addr < 0x8000) return region::banked;
      return region::rom;
    case memory_map::sound: {
      // Folds the mirror before testing, so $9010 is judged as $1010 and is ram. What is left
      // below $4000 is io.
      const uint16_t a = addr & 0x7FFF;
      if ((a >= 0x1000 && a <= 0x107F) || (a >= 0x2000 && a <= 0x27FF)) return region::ram;
      if (a >= 0x4000) return region::rom;
      return region::io;
    }
  }
  return region::io;
}

uint32_t program::memory_index(uint16_t addr) const { return desc->map == memory_map::sound ? addr & 0x7FFF : addr; }

// Gives each location a single form, so places can be compared directly. In the sound map $C123
// becomes $4123 in bank 0; elsewhere the bank is dropped outside the window.
place program::normalise(place p) const {
  if (desc->map == memory_map::sound) return {static_cast<uint16_t>(p.address & 0x7FFF), 0};
  if (!banked_window(p.address)) p.bank = 0;
  return p;
}

uint8_t program::code_byte(place p, uint16_t offset) const {
  // The offset is added before normalising, so an instruction may cross the window's edge: the
  // byte after 1:$7FFF is $8000 in the main image, not past the end of the bank.
  place q = normalise({static_cast<uint16_t>(p.address + offset), p.bank});
  if (!banked_window(q.address)) q.bank = 0;
  // Overrides come before the images, and their places are normalised too, so one declared at a
  // mirrored address still matches. The first match wins.
  for (const byte_decl& b : desc->code_bytes)
    if (normalise(b.at) == q) return b.value;
  // Bank 1 survives normalising only inside the window, so the index stays within 0 to 0x1FFF.
  // Without a second bank the byte reads as 0xFF.
  if (q.bank == 1) return images.bank1.empty() ? 0xFF : images.bank1[q.address - 0x6000];
  if (desc->map == memory_map::sound) return images.main[q.address | 0x0000];
  return images.main[q.address];
}

uint16_t program::code_word(place p, uint16_t offset) const {
  // High byte first, as the 6809 stores words: $12 then $34 gives $1234. Each byte is located
  // separately, so a word may also straddle the window's edge.
  return static_cast<uint16_t>(code_byte(p, offset) << 8 | code_byte(p, static_cast<uint16_t>(offset + 1)));
}

insn decode(const program& prog, place at) {
  using namespace m6809;
  insn in;
  in.at = at;
  uint8_t window[6];
  // The window is filled whatever the length turns out to be. The furthest operand read below is
  // index 4: prefix, opcode, postbyte and two offset bytes.
  for (int i = 0; i < 6; ++i) window[i] = prog.code_byte(at, static_cast<uint16_t>(i));
  int page = 0, pos = 0;
  if (window[0] == 0x10) page = 1, pos = 1;
  else if (window[0] == 0x11) page = 2, pos = 1;
  in.row = find_opcode(page, window[pos]);
  if (!in.row) {
    // An unknown encoding still takes up its prefix and opcode byte, so next() moves past it;
    // cycles stay 0.
    in.size = pos + 1;
    for (int i = 0; i < in.size; ++i) in.bytes[i] = window[i];
    in.text = "FCB $" + hex4(window[0]).substr(2);
    return in;
  }
  const opcode_info& r = *in.row;
  in.size = r.size;
  int op = pos + 1;  // first byte after the opcode
  in.cycles = r.cycles;
  switch (r.addressing) {
    case mode::imm8:
    case mode::direct: in.operand = window[op]; break;
    case mode::imm16:
    case mode::extended: in.operand = static_cast<uint16_t>(window[op] << 8 | window[op + 1]); break;
    // Displacements count from the following instruction: a two-byte branch at $1000 with $FE,
    // which is -2, targets $1000.
    case mode::rel8: in.target = static_cast<uint16_t>(at.address + r.size + static_cast<int8_t>(window[op])); break;
    case mode::rel16:
      in.target = static_cast<uint16_t>(at.address + r.size + static_cast<int16_t>(window[op] << 8 | window[op + 1]));
      break;
    case mode::regpair:
    case mode::stack_s:
    case mode::stack_u: in.post = window[op]; break;
    case mode::indexed: {
      in.post = window[op];
      in.ix = indexed_decode(in.post);
      in.size = r.size + in.ix.offset_bytes;
      in.cycles += in.ix.extra_cycles;
      // Offsets are widened to 16 bits with their sign, so $FF becomes $FFFF. The 5-bit form sits
      // in the postbyte itself with bit 4 as sign: low bits $1F give 31 - 32 = -1, also $FFFF.
      if (in.ix.offset_bytes == 1) in.operand = static_cast<uint16_t>(static_cast<int8_t>(window[op + 1]));
      else if (in.ix.offset_bytes == 2) in.operand = static_cast<uint16_t>(window[op + 1] << 8 | window[op + 2]);
      else if (in.ix.form == index_form::offset5)
        in.operand = static_cast<uint16_t>((in.post & 0x10) ? (in.post & 0x1F) - 32 : (in.post & 0x1F));
      break;
    }
    case mode::inherent: break;
  }
  if (r.addressing == mode::stack_s || r.addressing == mode::stack_u) {
    // Bits 4 to 7 select 16-bit registers and cost two cycles each, the lower ones one. Postbyte
    // $16 (A, B and X) adds 1 + 1 + 2 = 4.
    for (int bit = 0; bit < 8; ++bit)
      if (in.post & (1 << bit)) in.cycles += bit >= 4 ? 2 : 1;
  }
  for (int i = 0; i < in.size; ++i) in.bytes[i] = window[i];
  in.text = disassemble(window, 6, at.address).text;
  return in;
}

}  // namespace recomp
