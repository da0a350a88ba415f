// Rewind history: XOR differences between consecutive states, deflated.
#include "shell/rewind.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// a XOR b over the longer of the two (the shorter read as zeros beyond its end). Done a word at
// a time over the common length: a state is some 300 KB and one is taken every other pass.
std::vector<uint8_t> xor_of(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const std::vector<uint8_t>& longer = a.size() >= b.size() ? a : b;
  const std::vector<uint8_t>& shorter = a.size() >= b.size() ? b : a;
  std::vector<uint8_t> out(longer);
  const size_t n = shorter.size(), words = n / 8;
  uint8_t* o = out.data();
  const uint8_t* s = shorter.data();
  for (size_t w = 0; w < words; ++w) {
    uint64_t x, y;
    std::memcpy(&x, o + 8 * w, 8);
    std::memcpy(&y, s + 8 * w, 8);
    x ^= y;
    std::memcpy(o + 8 * w, &x, 8);
  }
  for (size_t i = 8 * words; i < n; ++i) o[i] ^= s[i];
  return out;
}

bool deflate_into(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  out.resize(size);
  if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 1) != Z_OK) return false;
  out.resize(size);
  return true;
}

bool inflate_into(const std::vector<uint8_t>& in, size_t size, std::vector<uint8_t>& out) {
  out.resize(size);
  uLongf got = static_cast<uLongf>(size);
  return uncompress(out.data(), &got, in.data(), static_cast<uLong>(in.size())) == Z_OK && got == size;
}

}  // namespace

void rewind_capture(rewind_buffer& r, const machine_api& m, const machine_stats& now) {
  const uint32_t passes = now.passes;
  if (!m.save_state) return;
  if (r.have && passes < r.newest_pass) {  // the machine went back: that history is another game's
    r.older.clear();
    r.bytes = 0;
    r.have = false;
  }
  if (r.have && passes < r.newest_pass + rewind_interval) return;
  std::vector<uint8_t> state;
  if (m.save_state(state) != 0) return;
  ++r.captures;
  if (r.have) {
    rewind_buffer::step s{r.newest_pass, r.newest_cycles, static_cast<uint32_t>(r.newest.size()), {}};
    if (deflate_into(xor_of(r.newest, state), s.delta)) {
      r.bytes += s.delta.size();
      r.older.push_back(std::move(s));
    } else {
      r.older.clear();  // a gap: the steps before it cannot be reached
      r.bytes = 0;
    }
  }
  r.newest = std::move(state);
  r.newest_pass = passes;
  r.newest_cycles = now.cycles;
  r.have = true;
  while (!r.older.empty() && (r.bytes > r.limit || r.newest_cycles - r.older.front().cycles > rewind_history_cycles)) {
    r.bytes -= r.older.front().delta.size();
    r.older.pop_front();
  }
}

bool rewind_step(rewind_buffer& r, const machine_api& m) {
  if (!r.have || r.older.empty() || !m.load_state) return false;
  const rewind_buffer::step& s = r.older.back();
  std::vector<uint8_t> difference;
  if (!inflate_into(s.delta, std::max<size_t>(s.size, r.newest.size()), difference)) return false;
  std::vector<uint8_t> state = xor_of(difference, r.newest);
  state.resize(s.size);
  char error[machine_error_size];
  if (m.load_state(state.data(), state.size(), error, sizeof error) != 0) return false;
  r.newest = std::move(state);
  r.newest_pass = s.pass;
  r.newest_cycles = s.cycles;
  r.bytes -= s.delta.size();
  r.older.pop_back();
  return true;
}

double rewind_history_seconds(const rewind_buffer& r) {
  return r.older.empty() ? 0.0 : static_cast<double>(r.newest_cycles - r.older.front().cycles) / 1.512e6;
}
