// The three machines (the 1983 game on its generated code and on the interpreted cores, the sequel)
// give the same sound however the host slices time: one scripted game run unpaced, paced by a
// steady clock and paced by a clock that jumps by odd amounts mixes the same samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/corvane/interpreted_machine.h"
#include "machine/corvane/recompiled_board.h"
#include "machine/drevanth/drv_machine.h"
#include "machine/interpreted/interp_machine.h"
#include "program.h"
#include "support/headless_machine.h"

namespace {

namespace fs = std::filesystem;

const std::string bin_dir = std::string(CORVANE_BINARY_DIR) + "/bin";

std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Coins, a start, flying, both triggers and thumb buttons (the golden outputs' play script).
const char* const play_script =
    "20 poke 0x4B34 0x55\n200 coinl 1\n204 coinl 0\n260 coinr 1\n264 coinr 0\n300 firel 1\n304 firel 0\n"
    "360 yaw 0x60\n420 yaw 0xA0\n480 yaw 0x80\n500 pitch 0x50\n560 pitch 0xB0\n620 pitch 0x80\n"
    "640 firer 1\n700 firer 0\n720 thumbr 1\n724 thumbr 0\n760 thumbl 1\n764 thumbl 0\n";

enum class engine { recompiled, interpreted, sequel };

// How the host calls run: unpaced, or paced by a clock that advances by these steps in turn.
struct slicing {
  const char* name;
  std::vector<double> steps_ms;  // empty: turbo
};

struct collected {
  std::vector<int16_t> samples;
  static void push(void* context, const int16_t* s, int n) {
    auto& v = static_cast<collected*>(context)->samples;
    v.insert(v.end(), s, s + n);
  }
};

class Slicing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fresh_headless_turbo());
    dir = fs::path(CORVANE_BINARY_DIR) / "test-tmp" / "slicing";
    fs::create_directories(dir);
    script = (dir / "play.txt").string();
    std::ofstream(script) << play_script;
    corvane_table = read_text(std::string(CORVANE_BINARY_DIR) + "/demo/corvane/corvane-demo-romset.txt");
    drv_table = read_text(std::string(CORVANE_BINARY_DIR) + "/demo/drv/drv-demo-romset.txt");
    romdir = bin_dir + "/roms";
  }
  void TearDown() override { ring_free(headless().ring); }

  // The machine's mixed output for `passes` passes of the play script, and whether speech sounded.
  std::vector<int16_t> sound_of(engine e, const slicing& s, uint32_t passes, bool& spoke) {
    headless().ring.picture_count = 0;
    machine_config config;
    config.romdir = romdir.c_str();
    config.script = script.c_str();
    config.turbo = s.steps_ms.empty() ? 1 : 0;
    const machine_api* m = e == engine::recompiled    ? recompiled_machine(corvane_program())
                           : e == engine::interpreted ? corvane_interp_machine({corvane_table.c_str(), 0x602F})
                                                      : drv_machine(drv_table.c_str());
    EXPECT_EQ(m->start(config), 0) << m->error();
    board_devices& dev = e == engine::recompiled    ? g_board.dev
                         : e == engine::interpreted ? corvane_interp_running().board.dev
                                                    : drv_running().board.dev;
    collected out;
    dev.audio_out = audio_sink{&collected::push, nullptr, &out};
    double now_ms = 0;
    machine_stats st;
    for (size_t call = 0;; ++call) {
      m->stats(st);
      if (st.passes >= passes || call > 2000000) break;
      if (!s.steps_ms.empty()) now_ms += s.steps_ms[call % s.steps_ms.size()];
      m->run(now_ms);
    }
    spoke = std::any_of(std::begin(dev.audio.speech_ring), std::end(dev.audio.speech_ring),
                        [](int16_t v) { return v != 0; });
    m->stop();
    return out.samples;
  }

  fs::path dir;
  std::string script, corvane_table, drv_table, romdir;
};

TEST_F(Slicing, SoundIsTheSameHoweverTheHostSlicesTime) {
  const slicing slicings[] = {
      {"turbo", {}},
      {"paced, 1 ms", {1.0}},
      {"paced, a 60 Hz display", {16.667}},
      // odd slices: a third of a cycle, one cycle, one speech period and one past it, ...
      {"paced, odd steps", {0.37, 2.9, 1.0 / 1512, 1.0 / 1512 / 3, 189.0 / 1512, 190.0 / 1512, 11.3, 5.01}},
  };
  const struct {
    const char* name;
    engine e;
  } machines[] = {{"recompiled", engine::recompiled}, {"interpreted", engine::interpreted}, {"sequel", engine::sequel}};
  for (const auto& mc : machines) {
    bool spoke = false;
    const std::vector<int16_t> reference = sound_of(mc.e, slicings[0], 400, spoke);
    // The run reaches the speech and plenty of sound (400 passes are about 7 s).
    EXPECT_TRUE(spoke) << mc.name;
    ASSERT_GT(reference.size(), 44100u * 6) << mc.name;
    for (const slicing& s : slicings) {
      bool spoke_here = false;
      const std::vector<int16_t> got = sound_of(mc.e, s, 400, spoke_here);
      // Runs end within a slice of each other: the common part must be the same, sample for sample.
      const size_t n = std::min(got.size(), reference.size());
      EXPECT_GT(n, reference.size() - 2000) << mc.name << ", " << s.name;
      const auto first_difference = std::mismatch(got.begin(), got.begin() + static_cast<long>(n), reference.begin());
      EXPECT_EQ(first_difference.first - got.begin(), static_cast<long>(n))
          << mc.name << ", " << s.name << ": first differing sample";
    }
  }
}

}  // namespace
