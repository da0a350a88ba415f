// The places of the demo set the machine relies on, read from the assembler listings and checked
// against the packed images: the vectors, the bank window, and every address the wide-screen
// patch rewrites holds what the patch expects there.
#include <gtest/gtest.h>

#include "drv_set.h"

namespace {

using namespace drv_test;

std::vector<listing_line> listing(const char* name) {
  return read_listing(std::string(CORVANE_DRV_DEMO_DIR "/") + name + ".lst");
}

class DrvLayout : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(load_demo_set(images), ""); }
  // The word at a CPU address of an image viewed from `base`.
  static unsigned word(const std::vector<uint8_t>& image, uint32_t base, uint32_t address) {
    return (image[address - base] << 8) | image[address - base + 1];
  }
  drv_images images;
};

int signed13(unsigned w) { return (w & 0x1000) ? static_cast<int>(w & 0x1FFF) - 0x2000 : static_cast<int>(w & 0x1FFF); }

// The listing's bytes are the image's bytes: listings and archive come from the same build.
void expect_listing_matches(const listing_line& line, const std::vector<uint8_t>& image, uint32_t base) {
  for (size_t i = 0; i < line.bytes.size(); ++i)
    EXPECT_EQ(line.bytes[i], image[line.address - base + i]) << std::hex << line.address << " " << line.source;
}

TEST_F(DrvLayout, VectorsOfBothSetsAndTheSoundProgram) {
  const unsigned reset = word(images.main, 0, 0xFFFE), irq = word(images.main, 0, 0xFFF8);
  EXPECT_GE(reset, 0xA000u);  // in the primary set's fixed part, not in the bank window
  EXPECT_GE(irq, 0xA000u);
  // The alternate high set has its own IRQ routine: an IRQ taken there vectors through it.
  const unsigned alt_irq = word(images.alt_high, 0xA000, 0xFFF8);
  EXPECT_GE(alt_irq, 0xA000u);
  EXPECT_NE(images.alt_high[alt_irq - 0xA000], 0xFF);
  const std::vector<listing_line> alt = listing("alt");
  ASSERT_NE(line_at(alt, alt_irq), nullptr);
  EXPECT_NE(line_at(alt, alt_irq)->source.find("IRQ"), std::string::npos);
  // The sound CPU starts in the upper half of its image.
  EXPECT_GE(word(images.sound, 0, 0xFFFE), 0xC000u);
}

// The vector ROM's side moves: a VCTR move (Z 0) whose dx the patch widens, same side, shorter.
TEST_F(DrvLayout, VectorRomMovesTheWideScreenRewrites) {
  const std::vector<listing_line> main = listing("main");
  const struct {
    uint32_t dx_at;
    int wide;
  } rows[] = {{0x33B0, -60}, {0x3424, 60}, {0x3498, -88}, {0x349E, 88}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.dx_at));
    const listing_line* vctr = line_at(main, r.dx_at - 2);
    ASSERT_NE(vctr, nullptr);
    ASSERT_GE(vctr->bytes.size(), 4u);
    expect_listing_matches(*vctr, images.main, 0);
    EXPECT_EQ(images.main[r.dx_at - 2] >> 5, 0);  // a VCTR
    const unsigned dx = word(images.main, 0, r.dx_at);
    EXPECT_EQ(dx >> 13, 0u);  // Z 0: a move
    const int narrow = signed13(dx);
    EXPECT_EQ(narrow < 0, r.wide < 0);
    EXPECT_LT(std::abs(narrow), std::abs(r.wide));
    EXPECT_GT(std::abs(narrow), 0);
  }
}

// The primary set's nine words: 16-bit immediates or data words holding a 13-bit x left of the
// centre, which (w - 0xAA) & 0x1FFF moves 170 units further left without leaving 13 bits.
TEST_F(DrvLayout, PrimarySetWordsAreLeftPositions) {
  const std::vector<listing_line> main = listing("main");
  for (uint32_t at : {0xAA4A, 0xAA4F, 0xAAC4, 0xAACE, 0xAAF7, 0xAB18, 0xAB1C, 0xAB20, 0xAB24}) {
    SCOPED_TRACE(std::to_string(at));
    const listing_line* instruction = line_at(main, at - 1);
    bool placed = false;
    if (instruction && instruction->bytes.size() == 3) {
      // LDD, LDX, LDU immediate: the operand is the word.
      EXPECT_TRUE(instruction->bytes[0] == 0xCC || instruction->bytes[0] == 0x8E || instruction->bytes[0] == 0xCE)
          << instruction->source;
      placed = true;
      expect_listing_matches(*instruction, images.main, 0);
    } else {
      for (const listing_line& l : main)
        if (l.address <= at && at + 1 < l.address + l.bytes.size() && l.source.find("FDB") != std::string::npos) {
          EXPECT_EQ((at - l.address) % 2, 0u) << l.source;
          expect_listing_matches(l, images.main, 0);
          placed = true;
        }
    }
    EXPECT_TRUE(placed) << "no immediate or data word at this address";
    const unsigned w = word(images.main, 0, at);
    EXPECT_EQ(w >> 13, 0u);
    EXPECT_LT(signed13(w), 0);
    EXPECT_GE(signed13(w) - 0xAA, -0x1000);
  }
}

// The alternate low set: three-byte instructions at both call sites (SUBD of the half depth the
// patch routine doubles), the next instruction right after them, and $7F00-$7F0F unused.
TEST_F(DrvLayout, AlternateLowCallSitesAndFreeRoutinePlace) {
  const std::vector<listing_line> alt = listing("alt");
  for (uint32_t at : {0x7B5A, 0x7C6A}) {
    SCOPED_TRACE(std::to_string(at));
    const listing_line* site = line_at(alt, at);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->bytes, (std::vector<uint8_t>{0xB3, 0x50, 0x70}));  // SUBD $5070
    EXPECT_NE(line_at(alt, at + 3), nullptr);
    const listing_line* load = line_at(alt, at - 3);  // D = |x| before the test
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->bytes, (std::vector<uint8_t>{0xFC, 0x50, 0x72}));
    expect_listing_matches(*site, images.alt_low, 0x6000);
  }
  for (const listing_line& l : alt) {
    if (l.address < 0x7F10 && l.address + l.bytes.size() > 0x7F00 && l.address < 0x8000) {
      EXPECT_NE(l.source.find("FILL"), std::string::npos) << std::hex << l.address << " " << l.source;
    }
  }
  for (uint32_t a = 0x7F00; a < 0x7F10; ++a) EXPECT_EQ(images.alt_low[a - 0x6000], 0xFF) << a;
}

// The alternate high set's cursor limits: 16-bit immediates whose narrow values lie inside the
// wide ones, on the same side.
TEST_F(DrvLayout, AlternateHighLimitsAreImmediates) {
  const std::vector<listing_line> alt = listing("alt");
  const struct {
    uint32_t at;
    int wide;
  } rows[] = {{0xD9B4, -0x2C0}, {0xD9B9, -0x2C0}, {0xD9BE, 0x2C0}, {0xD9C3, 0x2C0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.at));
    const listing_line* instruction = line_at(alt, r.at - 1);
    ASSERT_NE(instruction, nullptr);
    ASSERT_EQ(instruction->bytes.size(), 3u);
    EXPECT_TRUE(instruction->bytes[0] == 0x8C || instruction->bytes[0] == 0x8E) << instruction->source;  // CMPX, LDX #
    expect_listing_matches(*instruction, images.alt_high, 0xA000);
    const int narrow = static_cast<int16_t>(word(images.alt_high, 0xA000, r.at));
    EXPECT_EQ(narrow < 0, r.wide < 0);
    EXPECT_LT(std::abs(narrow), std::abs(r.wide));
  }
}

// Bank 3's line ends: data words, left end negative and right end positive (or both zero, which
// the patch leaves alone).
TEST_F(DrvLayout, BankThreePairsAreLineEnds) {
  const std::vector<listing_line> bank3 = listing("bank3");
  for (uint32_t offset : {0x76B9, 0x76C1, 0x76C9, 0x76D9, 0x76E1}) {
    SCOPED_TRACE(std::to_string(offset));
    const uint32_t cpu = 0x8000 + offset - 0x6000;
    // The listing line the pair's bytes come from is data, and the pair ends before the next line.
    const listing_line* from = nullptr;
    const listing_line* next = nullptr;
    for (const listing_line& l : bank3) {
      if (l.address <= cpu) from = &l;
      if (l.address > cpu && !next) next = &l;
    }
    ASSERT_NE(from, nullptr);
    EXPECT_NE(from->source.find("FDB"), std::string::npos) << from->source;
    EXPECT_EQ((cpu - from->address) % 2, 0u);
    ASSERT_NE(next, nullptr);
    EXPECT_GT(next->address, cpu + 3);
    const int left = static_cast<int16_t>(word(images.bank, 0, offset)),
              right = static_cast<int16_t>(word(images.bank, 0, offset + 2));
    EXPECT_LT(left, 0);
    EXPECT_GT(right, 0);
  }
  // The spare record between them is all zero, so the patch does not touch it.
  EXPECT_EQ(word(images.bank, 0, 0x76D1), 0u);
  EXPECT_EQ(word(images.bank, 0, 0x76D3), 0u);
}

// Nothing the programs need lies where a write selects a bank.
TEST_F(DrvLayout, BankSelectAddressesHoldNothing) {
  for (int bank = 0; bank < 4; ++bank)
    for (uint32_t a = 0x1FFC; a < 0x2000; ++a) EXPECT_EQ(images.bank[bank * 0x2000 + a], 0xFF) << bank;
}

}  // namespace
