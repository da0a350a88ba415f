// The three machines (the 1983 game on its generated code and on the interpreted cores, the sequel)
// give the same sound however the host slices time: one scripted game run unpaced, paced by a
// steady clock and paced by a clock that jumps by odd amounts mixes the same samples. And the 1983
// game's two engines give the same sound and counters for the same inputs.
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

// Requested resets, the sound test switch, self test and a coin (the golden outputs' board events).
const char* const events_script =
    "100 coinl 1\n104 coinl 0\n150 reset 0\n300 sndtest 1\n420 sndtest 0\n460 reset 0\n520 test 1\n600 test 0\n"
    "640 diag 1\n700 diag 0\n";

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
    g_settings.widescreen = false;
    // A folder of each case's own: ctest runs the cases side by side.
    dir = fs::path(CORVANE_BINARY_DIR) / "test-tmp" / "slicing" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    scripts[0] = (dir / "play.txt").string();
    std::ofstream(scripts[0]) << play_script;
    scripts[1] = (dir / "events.txt").string();
    std::ofstream(scripts[1]) << events_script;
    corvane_table = read_text(std::string(CORVANE_BINARY_DIR) + "/demo/corvane/corvane-demo-romset.txt");
    drv_table = read_text(std::string(CORVANE_BINARY_DIR) + "/demo/drv/drv-demo-romset.txt");
    romdir = bin_dir + "/roms";
  }
  void TearDown() override { ring_free(headless().ring); }

  // The machine's mixed output for `passes` passes of a script (0 play, 1 board events, -1 none),
  // whether speech sounded, and the final counters.
  std::vector<int16_t> sound_of(engine e, const slicing& s, uint32_t passes, bool& spoke, int script = 0,
                                machine_stats* final_stats = nullptr) {
    headless().ring.picture_count = 0;
    machine_config config;
    config.romdir = romdir.c_str();
    config.script = script >= 0 ? scripts[script].c_str() : nullptr;
    config.turbo = s.steps_ms.empty() ? 1 : 0;
    const machine_api* m =
        e == engine::recompiled ? recompiled_machine(corvane_program())
        : e == engine::interpreted
            ? corvane_interp_machine({corvane_table.c_str(), 0x602F, corvane_descriptions, corvane_description_count})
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
    if (final_stats) *final_stats = st;
    m->stop();
    return out.samples;
  }

  fs::path dir;
  std::string scripts[2], corvane_table, drv_table, romdir;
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
  for (const auto& mc : machines)
    for (int script : {0, 1}) {
      const std::string what = std::string(mc.name) + (script == 0 ? ", play" : ", board events");
      bool spoke = false;
      const std::vector<int16_t> reference = sound_of(mc.e, slicings[0], 400, spoke, script);
      // The play reaches the speech (the ring still holds it at the end); both make plenty of
      // sound (400 passes are about 7 s).
      if (script == 0) {
        EXPECT_TRUE(spoke) << what;
      }
      ASSERT_GT(reference.size(), 44100u * 6) << what;
      for (const slicing& s : slicings) {
        bool spoke_here = false;
        const std::vector<int16_t> got = sound_of(mc.e, s, 400, spoke_here, script);
        // Runs end within a slice of each other: the common part must be the same, sample for sample.
        const size_t n = std::min(got.size(), reference.size());
        EXPECT_GT(n, reference.size() - 2000) << what << ", " << s.name;
        const auto first_difference = std::mismatch(got.begin(), got.begin() + static_cast<long>(n), reference.begin());
        EXPECT_EQ(first_difference.first - got.begin(), static_cast<long>(n))
            << what << ", " << s.name << ": first differing sample";
      }
    }
}

// The 1983 game's two engines run one machine: in both screen modes (the interpreted cores take
// the wide screen's variants from the set's description) the same inputs give the same sound,
// sample for sample, and the same counters, but for how far the last run call went: each engine
// ends a call at its own kind of step past the target (an instruction, a check point).
TEST_F(Slicing, BothEnginesOfThe1983GameGiveTheSameSoundAndCounters) {
  const slicing turbo{"turbo", {}};
  const slicing paced{"paced, odd steps", {0.37, 2.9, 11.3, 5.01}};
  const struct {
    const char* name;
    int script;
    const slicing& s;
    uint32_t passes;
  } cases[] = {{"attract", -1, turbo, 700},
               {"play", 0, turbo, 1200},
               {"board events", 1, turbo, 1000},
               {"play, paced", 0, paced, 500}};
  for (const bool wide : {false, true})
    for (const auto& c : cases) {
      g_settings.widescreen = wide;
      const std::string what = std::string(c.name) + (wide ? ", 16:9" : ", 4:3");
      bool spoke = false;
      machine_stats r{}, i{};
      const std::vector<int16_t> rec = sound_of(engine::recompiled, c.s, c.passes, spoke, c.script, &r);
      const std::vector<int16_t> interp = sound_of(engine::interpreted, c.s, c.passes, spoke, c.script, &i);
      const size_t n = std::min(rec.size(), interp.size());
      EXPECT_GT(n, 44100u * 10 * c.passes / 600) << what;
      EXPECT_LT(std::max(rec.size(), interp.size()) - n, 400u) << what;  // a slice apart at most
      const auto first_difference = std::mismatch(rec.begin(), rec.begin() + static_cast<long>(n), interp.begin());
      EXPECT_EQ(first_difference.first - rec.begin(), static_cast<long>(n)) << what << ": first differing sample";
      EXPECT_EQ(r.passes, i.passes) << what;
      EXPECT_EQ(r.pictures, i.pictures) << what;
      EXPECT_EQ(r.vectors, i.vectors) << what;
      EXPECT_EQ(r.irqs_lost, i.irqs_lost) << what;
      EXPECT_EQ(r.resets, i.resets) << what;
      EXPECT_EQ(r.watchdog_bites, i.watchdog_bites) << what;
      EXPECT_EQ(r.sound_resets, i.sound_resets) << what;
      EXPECT_EQ(r.swi, i.swi) << what;
      EXPECT_EQ(r.phase, i.phase) << what;
      EXPECT_LE(std::max(r.irqs, i.irqs) - std::min(r.irqs, i.irqs), 1u) << what;
      EXPECT_LT(std::max(r.cycles, i.cycles) - std::min(r.cycles, i.cycles), 2 * 6144u) << what;
    }
}

}  // namespace
