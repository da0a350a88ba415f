#include "machine/drevanth/drv_widescreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "machine/cpu6809/cpu6809.h"

namespace {

struct images {
  uint8_t main[0x10000];
  uint8_t alt_low[0x2000];
  uint8_t alt_high[0x6000];
  uint8_t bank[0x8000];
};

void patch(images& img) { drv_widescreen_patch(img.main, img.alt_low, img.alt_high, img.bank); }

void put_word(uint8_t* p, uint16_t w) {
  p[0] = static_cast<uint8_t>(w >> 8);
  p[1] = static_cast<uint8_t>(w);
}

// The nine primary-set words: (w - 0xAA) & 0x1FFF, across the borrow and the cut to 13 bits.
const struct {
  uint16_t address, before, after;
} primary_words[] = {
    {0xAA4A, 0x1234, 0x118A}, {0xAA4F, 0x00AA, 0x0000}, {0xAAC4, 0x0010, 0x1F66},
    {0xAACE, 0xFFFF, 0x1F55}, {0xAAF7, 0x2100, 0x0056}, {0xAB18, 0x1FFF, 0x1F55},
    {0xAB1C, 0x0000, 0x1F56}, {0xAB20, 0x00AB, 0x0001}, {0xAB24, 0x8ABC, 0x0A12},
};

// Signed word pairs of the bank area: a pair that is all zero stays as it is.
const struct {
  uint16_t first, second;
  uint16_t before_first, before_second, after_first, after_second;
} bank_pairs[] = {
    {0x76B9, 0x76BB, 0x0000, 0x0000, 0x0000, 0x0000},  // unused pair
    {0x76C1, 0x76C3, 0x0000, 0x0100, 0xFFC4, 0x013C},  // -60 / +60, only the second in use
    {0x76D9, 0x76DB, 0xFF00, 0xFFF0, 0xFEC4, 0x002C},  // -256 - 60, -16 + 60
    {0x76C9, 0x76CB, 0x0200, 0xFE00, 0x01A8, 0xFE58},  // -88 / +88
    {0x76E1, 0x76E3, 0x0001, 0x0000, 0xFFA9, 0x0058},  // only the first in use
};

// Fixed bytes, by CPU address (bank: offset into the area).
struct fixed_row {
  int image;  // 0 main, 1 alternate low, 2 alternate high
  uint16_t address;
  std::vector<uint8_t> bytes;
};
const fixed_row fixed_rows[] = {
    {0, 0x33B0, {0x1F, 0xC4}},
    {0, 0x3424, {0x00, 0x3C}},
    {0, 0x3498, {0x1F, 0xA8}},
    {0, 0x349E, {0x00, 0x58}},
    {1, 0x7F00, {0x34, 0x06, 0xFC, 0x50, 0x70, 0x58, 0x49, 0xED, 0xE3, 0xEC, 0x62, 0xA3, 0xE1, 0x32, 0x62, 0x39}},
    {1, 0x7B5A, {0xBD, 0x7F, 0x00}},
    {1, 0x7C6A, {0xBD, 0x7F, 0x00}},
    {2, 0xD9B4, {0xFD, 0x40}},
    {2, 0xD9B9, {0xFD, 0x40}},
    {2, 0xD9BE, {0x02, 0xC0}},
    {2, 0xD9C3, {0x02, 0xC0}},
};

// Random unpatched images with the words above set to their "before" values.
std::unique_ptr<images> unpatched() {
  auto img = std::make_unique<images>();
  std::mt19937 random(1985);
  auto* bytes = reinterpret_cast<uint8_t*>(img.get());
  for (size_t i = 0; i < sizeof(images); ++i) bytes[i] = static_cast<uint8_t>(random());
  for (const auto& w : primary_words) put_word(img->main + w.address, w.before);
  for (const auto& p : bank_pairs) {
    put_word(img->bank + p.first, p.before_first);
    put_word(img->bank + p.second, p.before_second);
  }
  return img;
}

TEST(DrvWidescreen, EveryRowChangesItsBytesAndNothingElse) {
  const auto before = unpatched();
  auto expected = std::make_unique<images>(*before);
  uint8_t* const bases[] = {expected->main, expected->alt_low - 0x6000, expected->alt_high - 0xA000};
  for (const fixed_row& r : fixed_rows) std::memcpy(bases[r.image] + r.address, r.bytes.data(), r.bytes.size());
  for (const auto& w : primary_words) put_word(expected->main + w.address, w.after);
  for (const auto& p : bank_pairs) {
    put_word(expected->bank + p.first, p.after_first);
    put_word(expected->bank + p.second, p.after_second);
  }

  auto got = std::make_unique<images>(*before);
  patch(*got);
  const struct {
    const char* name;
    const uint8_t *want, *have;
    size_t size, base;
  } parts[] = {
      {"main", expected->main, got->main, sizeof got->main, 0},
      {"alternate low", expected->alt_low, got->alt_low, sizeof got->alt_low, 0x6000},
      {"alternate high", expected->alt_high, got->alt_high, sizeof got->alt_high, 0xA000},
      {"bank area", expected->bank, got->bank, sizeof got->bank, 0},
  };
  for (const auto& part : parts) {
    for (size_t i = 0; i < part.size; ++i) {
      EXPECT_EQ(part.have[i], part.want[i]) << part.name << " at " << std::hex << part.base + i;
    }
  }
}

// The routine written into the alternate low set, run from both call sites on the 6809: it
// returns D - 2 x the word at 0x5070 and leaves the stack as it found it.
TEST(DrvWidescreen, ThePatchedCallsReturnDMinusTwiceTheWordAt5070) {
  auto img = unpatched();
  patch(*img);
  std::vector<uint8_t> memory(0x10000, 0x12);  // 0x12 is NOP
  std::memcpy(memory.data() + 0x6000, img->alt_low, sizeof img->alt_low);
  const bus_region regions[] = {{0, 0xFFFF, nullptr, nullptr, memory.data(), nullptr},
                                {bus_list_end, bus_list_end, nullptr, nullptr, nullptr, nullptr}};
  const struct {
    uint16_t d, word, result;
  } cases[] = {{0x1000, 0x0100, 0x0E00}, {0x0000, 0x0001, 0xFFFE}, {0x5000, 0x1234, 0x2B98}, {0x1234, 0x8000, 0x1234}};
  for (const uint16_t call_site : {0x7B5A, 0x7C6A}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << call_site << " D=" << c.d << " word=" << c.word);
      cpu6809 cpu;
      cpu6809_init(cpu, 0, regions, regions);
      cpu.d = c.d;
      cpu.s = 0x4000;
      cpu.pc = call_site;
      put_word(memory.data() + 0x5070, c.word);
      for (int steps = 0; steps < 20 && cpu.pc != call_site + 3; ++steps) cpu6809_step(cpu);
      EXPECT_EQ(cpu.pc, call_site + 3);
      EXPECT_EQ(cpu.d, c.result);
      EXPECT_EQ(cpu.s, 0x4000);
    }
  }
}

}  // namespace
