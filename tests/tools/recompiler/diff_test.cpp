// Every program of the registry (tests/tools/m6809/programs/*.asm and the random programs, each in
// both flag modes) runs on the interpreter and as generated routines; registers, flags, cycles,
// memory and the I/O accesses must agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "diff_harness.h"

namespace {

constexpr uint64_t cycle_limit = 20'000'000;

class Differential : public ::testing::TestWithParam<int> {};

TEST_P(Differential, BothEnginesAgree) {
  const diff_program& p = diff_programs[GetParam()];
  const diff_state a = run_interpreter(p, cycle_limit);
  const diff_state b = run_recompiled(p, cycle_limit);
  ASSERT_TRUE(a.ended) << p.name << ": the interpreter did not reach the SWI: " << a.failure;
  std::printf("%s: %llu cycles, %zu I/O accesses, %d IRQs\n", p.name, static_cast<unsigned long long>(a.cycles),
              a.io.size(), a.irqs);
  const std::vector<std::string> diffs = compare_states(a, b, p.exact_flags);
  std::string text;
  for (const std::string& d : diffs) text += "\n  " + d;
  EXPECT_TRUE(diffs.empty()) << p.name << ":" << text;
}

INSTANTIATE_TEST_SUITE_P(Programs, Differential, ::testing::Range(0, diff_program_count),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           std::string n = diff_programs[param_info.param].name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// The comparison itself must see a difference where there is one.
TEST(DifferentialHarness, ReportsRegisterMemoryCycleAndIoDifferences) {
  diff_state a, b;
  a.ended = b.ended = true;
  a.memory.assign(0x12000, 0);
  a.unchecked.assign(0x12000, 0);
  b.memory = a.memory;
  b.unchecked = a.unchecked;
  EXPECT_TRUE(compare_states(a, b, true).empty());
  diff_state c = b;
  c.x = 1;
  c.memory[0x4800] = 5;
  c.cycles = 7;
  c.io.push_back({0, 0x4300, 1, false, false});
  EXPECT_EQ(compare_states(a, c, true).size(), 4u);
  // Flags count only with exact flags.
  diff_state f = b;
  f.z = 1;
  EXPECT_EQ(compare_states(a, f, true).size(), 1u);
  EXPECT_TRUE(compare_states(a, f, false).empty());
  // A return address the interpreter stored is not compared; an IRQ frame's CC only with exact flags.
  diff_state d = a;
  d.memory[0x4FF0] = 0x12;
  d.memory[0x4FE0] = 0x34;
  d.unchecked[0x4FF0] = 1;
  d.unchecked[0x4FE0] = 2;
  EXPECT_TRUE(compare_states(d, b, false).empty());
  EXPECT_EQ(compare_states(d, b, true).size(), 1u);
}

}  // namespace
