// Rewind history: each state stepped back to is the one taken, byte for byte, whatever the
// lengths of consecutive states and wherever their differences lie (word and byte edges, the
// ends); a damaged difference is refused and leaves the machine as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/rewind.h"

namespace {

// A machine whose state is whatever the test puts in `next`; loads land in `loaded`.
std::vector<uint8_t> g_next, g_loaded;
int g_loads = 0;

int fake_save(std::vector<uint8_t>& out) {
  out.insert(out.end(), g_next.begin(), g_next.end());
  return 0;
}
int fake_load(const uint8_t* data, size_t size, char*, size_t) {
  g_loaded.assign(data, data + size);
  ++g_loads;
  return 0;
}

machine_api fake_machine() {
  machine_api m{};
  m.save_state = fake_save;
  m.load_state = fake_load;
  return m;
}

std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
  return v;
}

// Takes each state in turn (one every rewind_interval passes), then steps back through all of
// them and checks each load.
void round_trip(const std::vector<std::vector<uint8_t>>& states) {
  const machine_api m = fake_machine();
  rewind_buffer r;
  uint32_t pass = 0;
  for (const auto& s : states) {
    g_next = s;
    rewind_capture(r, m, machine_stats{pass, pass});
    pass += rewind_interval;
  }
  ASSERT_EQ(r.captures, states.size());
  for (size_t i = states.size() - 1; i-- > 0;) {
    ASSERT_TRUE(rewind_step(r, m)) << "back to state " << i;
    EXPECT_EQ(g_loaded, states[i]) << "state " << i;
    EXPECT_EQ(r.newest, states[i]);
  }
  EXPECT_FALSE(rewind_step(r, m));  // the history is used up
  EXPECT_EQ(r.bytes, 0u);
}

TEST(RewindHistory, StatesComeBackExactlyWhereverTheyDiffer) {
  const std::vector<uint8_t> base = pattern(100, 3);
  struct change {
    const char* what;
    std::vector<size_t> at;  // bytes flipped in the second state
  };
  const change cases[] = {
      {"nothing", {}},
      {"the first byte", {0}},
      {"the last byte", {99}},
      {"the last byte of a word and the first of the next", {7, 8}},
      {"a gap of exactly a word between two changes", {10, 19}},
      {"a gap of one byte less than a word", {10, 18}},
      {"the tail beyond the last whole word", {96, 97, 98}},
      {"every byte", {}},
  };
  for (const change& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> second = base;
    if (std::string(c.what) == "every byte")
      for (auto& b : second) b = static_cast<uint8_t>(~b);
    for (size_t i : c.at) second[i] ^= 0x5A;
    round_trip({base, second, base});
  }
}

TEST(RewindHistory, StatesOfOtherLengthsComeBackAtTheirOwnLength) {
  // Shorter and longer than the state after them, by less than a word and by more.
  const std::vector<size_t> sizes = {64, 63, 71, 8, 7, 0, 1, 200, 120};
  std::vector<std::vector<uint8_t>> states;
  for (size_t i = 0; i < sizes.size(); ++i) states.push_back(pattern(sizes[i], static_cast<uint8_t>(i * 31)));
  round_trip(states);
}

TEST(RewindHistory, ADamagedDifferenceIsRefused) {
  const machine_api m = fake_machine();
  rewind_buffer r;
  g_next = pattern(40, 1);
  rewind_capture(r, m, machine_stats{0, 0});
  g_next = pattern(40, 2);
  rewind_capture(r, m, machine_stats{rewind_interval, rewind_interval});
  ASSERT_EQ(r.older.size(), 1u);
  const std::vector<uint8_t> newest = r.newest;
  const int loads = g_loads;
  std::vector<uint8_t>& delta = r.older.back().delta;
  const std::vector<uint8_t> whole = delta;
  delta.resize(delta.size() / 2);  // cut short
  EXPECT_FALSE(rewind_step(r, m));
  delta = whole;
  delta[delta.size() / 2] ^= 0xFF;  // a byte changed
  EXPECT_FALSE(rewind_step(r, m));
  EXPECT_EQ(g_loads, loads);
  EXPECT_EQ(r.newest, newest);
}

}  // namespace
