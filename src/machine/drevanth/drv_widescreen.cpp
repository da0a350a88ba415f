// Wide-screen patch of the sequel's ROMs: four words of the vector ROM, nine words of the primary
// set, a routine in the alternate low set and the two calls to it, four immediates of the
// alternate high set and five signed word pairs of the bank area.
#include "machine/drevanth/drv_widescreen.h"

#include <cstddef>

namespace {

// Fixed bytes, by main CPU address within each image.
struct byte_row {
  uint16_t address;
  uint8_t count;
  uint8_t bytes[16];
};

constexpr byte_row vector_rom_rows[] = {
    {0x33B0, 2, {0x1F, 0xC4}},
    {0x3424, 2, {0x00, 0x3C}},
    {0x3498, 2, {0x1F, 0xA8}},
    {0x349E, 2, {0x00, 0x58}},
};

// PSHS A,B; LDD $5070; ASLB; ROLA; STD ,--S; LDD 2,S; SUBD ,S++; LEAS 2,S; RTS:
// returns D - 2 x the word at 0x5070. Two call sites become JSR $7F00.
constexpr byte_row alt_low_rows[] = {
    {0x7F00, 16, {0x34, 0x06, 0xFC, 0x50, 0x70, 0x58, 0x49, 0xED, 0xE3, 0xEC, 0x62, 0xA3, 0xE1, 0x32, 0x62, 0x39}},
    {0x7B5A, 3, {0xBD, 0x7F, 0x00}},
    {0x7C6A, 3, {0xBD, 0x7F, 0x00}},
};

constexpr byte_row alt_high_rows[] = {
    {0xD9B4, 2, {0xFD, 0x40}},
    {0xD9B9, 2, {0xFD, 0x40}},
    {0xD9BE, 2, {0x02, 0xC0}},
    {0xD9C3, 2, {0x02, 0xC0}},
};

// Big-endian words of the primary set that move by 0xAA, kept to 13 bits.
constexpr uint16_t primary_words[] = {0xAA4A, 0xAA4F, 0xAAC4, 0xAACE, 0xAAF7, 0xAB18, 0xAB1C, 0xAB20, 0xAB24};

// Signed big-endian word pairs in the bank area (offsets into all four banks): a pair in use
// (either word non-zero) is widened by delta on each side.
struct pair_row {
  uint16_t first, second;
  int16_t delta;
};

constexpr pair_row bank_pairs[] = {
    {0x76B9, 0x76BB, 60}, {0x76C1, 0x76C3, 60}, {0x76D9, 0x76DB, 60}, {0x76C9, 0x76CB, 88}, {0x76E1, 0x76E3, 88},
};

uint16_t read_be(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

void write_be(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value >> 8);
  p[1] = static_cast<uint8_t>(value);
}

// image holds the bytes from CPU address base on.
template <size_t N>
void write_rows(uint8_t* image, uint16_t base, const byte_row (&rows)[N]) {
  for (const byte_row& r : rows) {
    for (size_t i = 0; i < r.count; ++i) image[r.address - base + i] = r.bytes[i];
  }
}

}  // namespace

void drv_widescreen_patch(uint8_t* main, uint8_t* alt_low, uint8_t* alt_high, uint8_t* bank) {
  write_rows(main, 0x0000, vector_rom_rows);
  for (const uint16_t address : primary_words) {
    write_be(main + address, static_cast<uint16_t>((read_be(main + address) - 0xAA) & 0x1FFF));
  }
  write_rows(alt_low, 0x6000, alt_low_rows);
  write_rows(alt_high, 0xA000, alt_high_rows);
  for (const pair_row& p : bank_pairs) {
    const uint16_t first = read_be(bank + p.first), second = read_be(bank + p.second);
    if (first == 0 && second == 0) continue;  // pair not in use
    // Two's-complement words: subtracting and adding modulo 2^16 is the signed change.
    write_be(bank + p.first, static_cast<uint16_t>(first - p.delta));
    write_be(bank + p.second, static_cast<uint16_t>(second + p.delta));
  }
}
