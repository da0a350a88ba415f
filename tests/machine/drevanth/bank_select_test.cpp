#include "machine/drevanth/bank_select.h"

#include <gtest/gtest.h>

namespace {

TEST(BankSelect, WritesToTheTopFourAddressesSelectAndCount) {
  bank_select b;
  EXPECT_EQ(b.bank, 3);
  EXPECT_EQ(b.selections, 0u);
  // Applied in order; each row shows the bank answered and the selections counted after it.
  const struct {
    uint16_t address;
    bank_access kind;
    uint8_t bank;
    uint32_t selections;
  } steps[] = {
      {0x8000, bank_access::read, 3, 0},  {0x9FFC, bank_access::read, 3, 0},  // reads select nothing
      {0x9FFC, bank_access::write, 0, 1}, {0x9FFD, bank_access::write, 1, 2},
      {0x9FFE, bank_access::write, 2, 3}, {0x9FFF, bank_access::write, 3, 4},
      {0x9FFF, bank_access::write, 3, 5},  // the same bank again still counts
      {0x9FFD, bank_access::write, 1, 6}, {0x9FFE, bank_access::read, 1, 6},
      {0x9FFB, bank_access::write, 1, 6},  // just below the selecting addresses
      {0x9FF8, bank_access::write, 1, 6},  // same low bits as 0x9FFC, other address
      {0x8000, bank_access::write, 1, 6}, {0x8FFE, bank_access::write, 1, 6},
      {0x9FFF, bank_access::read, 1, 6},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << std::hex << s.address << (s.kind == bank_access::write ? " write" : " read"));
    EXPECT_EQ(bank_select_access(b, s.address, s.kind), s.bank);
    EXPECT_EQ(b.bank, s.bank);
    EXPECT_EQ(b.selections, s.selections);
  }
}

TEST(BankSelect, ResetShowsBankThreeAndKeepsTheCount) {
  bank_select b;
  bank_select_access(b, 0x9FFC, bank_access::write);
  bank_select_access(b, 0x9FFE, bank_access::write);
  ASSERT_EQ(b.bank, 2);
  bank_select_reset(b);
  EXPECT_EQ(b.bank, 3);
  EXPECT_EQ(b.selections, 2u);
  EXPECT_EQ(bank_select_access(b, 0x8123, bank_access::read), 3);
}

}  // namespace
