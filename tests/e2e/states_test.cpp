// Save states end to end: a state saved at a pass and loaded in another run gives the run that
// never stopped (statistics, pictures, sound), on each machine that keeps states; a damaged or
// foreign state is refused with a reason and the game goes on as if it had not been given.
#include <algorithm>

#include "e2e/game_run.h"

namespace {

using namespace e2e;

const char* const play_script =
    "10 coinl 1\n14 coinl 0\n40 firel 1\n44 firel 0\n60 yaw 0x60\n120 yaw 0x80\n130 pitch 0x70\n160 pitch 0x80\n"
    "520 firer 1\n524 firer 0\n700 thumbl 1\n704 thumbl 0\n900 yaw 0xA0\n960 yaw 0x80\n";

// The report's lines that the machine counts (the display's and the audio stream's totals cover
// only the run that made them, and wall time is the host's).
std::map<std::string, std::string> machine_lines(std::map<std::string, std::string> s) {
  for (const char* k : {"wall", "vectors", "vectors_clipped", "audio_frames", "audio_peak"}) s.erase(k);
  return s;
}

struct machine_case {
  const char* name;
  const char* args;  // the game and engine
  const char* machine;
};

const machine_case machines[] = {
    {"sequel", "--game drv", "DRV ROMs on 6809 cores"},
    {"1983 interpreted", "--game corvane --engine interpreted", "Corvane ROMs on 6809 cores"},
    // As players start it: states take the interpreted cores.
    {"1983 auto", "--game corvane", "Corvane ROMs on 6809 cores"},
};

// A: 1500 passes straight; B: saves at pass 500; C: loads B's state and runs to 1500.
TEST_F(Game, StateRoundTripGivesTheUninterruptedRun) {
  write("play.txt", play_script);
  for (const machine_case& m : machines) {
    SCOPED_TRACE(m.name);
    const std::string base = std::string(m.args) + " --script play.txt --turbo ";
    const std::string a_engine = std::string(m.name) == "1983 auto" ? "--engine interpreted " : "";
    ASSERT_EQ(run(base + a_engine + "--passes 1500 --shot 1000 a1000.vec --shot 1500 a1500.vec --stats a.txt --wav a.wav"),
              0);
    ASSERT_EQ(run(base + "--passes 500 --save-state 500 sta/b.sta --stats b.txt"), 0) << read_file(dir / "out.txt");
    const char* log_name = std::string(m.args).find("drv") != std::string::npos ? "drv.log" : "corvane.log";
    EXPECT_NE(log(log_name).find("state: pass 500 saved to sta/b.sta"), std::string::npos);
    ASSERT_EQ(run(base + "--passes 1500 --state sta/b.sta --shot 1000 c1000.vec --shot 1500 c1500.vec --stats c.txt "
                         "--wav c.wav"),
              0);
    const auto a = stats("a.txt"), b = stats("b.txt"), c = stats("c.txt");
    EXPECT_EQ(c.at("machine"), m.machine);
    EXPECT_EQ(num(b, "passes"), 500u);
    EXPECT_EQ(num(c, "passes"), 1500u);
    EXPECT_GT(num(c, "cycles"), num(b, "cycles"));
    EXPECT_EQ(machine_lines(a), machine_lines(c));
    for (const char* shot : {"1000.vec", "1500.vec"}) {
      const std::string av = read_file(dir / (std::string("a") + shot)), cv = read_file(dir / (std::string("c") + shot));
      EXPECT_FALSE(av.empty()) << shot;
      EXPECT_EQ(av, cv) << shot;
    }
    // C's sound is A's from the pass of the state on: its WAV is A's tail, about two thirds of it.
    const std::vector<int16_t> aw = wav_samples(read_file(dir / "a.wav")), cw = wav_samples(read_file(dir / "c.wav"));
    ASSERT_GT(cw.size(), aw.size() / 2);
    ASSERT_LT(cw.size(), aw.size());
    EXPECT_TRUE(std::equal(cw.begin(), cw.end(), aw.end() - static_cast<std::ptrdiff_t>(cw.size())));
    EXPECT_GT(rms(cw), 30.0);  // not silence
    const std::string text = log(log_name);
    EXPECT_NE(text.find("state: loaded sta/b.sta (pass 500)"), std::string::npos);
    if (std::string(m.name) == "1983 auto") {
      EXPECT_NE(text.find("save states on: the 1983 game runs on the interpreted 6809 cores"), std::string::npos);
    }
  }
}

void put_u32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// CRC-32 (the ZIP polynomial), to make a file whose only fault is the one a case puts in.
uint32_t crc32(const std::string& s, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= static_cast<unsigned char>(s[i]);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// The demo set with one filler byte of the main program changed.
void other_set(const fs::path& dir) {
  const fs::path roms = fs::path(CORVANE_BINARY_DIR) / "bin" / "roms";
  fs::create_directories(dir / "other");
  for (const char* f : {"corvane_main_rev2.bin", "corvane_bank1.bin", "corvane_sound.bin", "corvane_mathbox.bin",
                        "corvane_avgprom.bin"})
    fs::copy_file(roms / f, dir / "other" / f);
  std::string main = read_file(dir / "other" / "corvane_main_rev2.bin");
  ASSERT_EQ(main.size(), 0x10000u);
  size_t at = 0xFFEF;
  while (at > 0x8000 && static_cast<unsigned char>(main[at]) != 0xFF) --at;
  main[at] = '\x5A';
  std::ofstream(dir / "other" / "corvane_main_rev2.bin", std::ios::binary) << main;
}

// Every refusal names its reason in the log and on the console, and the run is the one without
// a state: the same statistics as a run that was given none.
TEST_F(Game, BadStatesAreRefusedAndTheGameGoesOn) {
  write("play.txt", play_script);
  const std::string base = "--game corvane --engine interpreted --script play.txt --turbo ";
  ASSERT_EQ(run(base + "--passes 300 --stats plain.txt"), 0);
  ASSERT_EQ(run(base + "--passes 200 --save-state 200 good.sta"), 0);
  ASSERT_EQ(run("--game drv --turbo --passes 50 --save-state 50 drv.sta"), 0);
  other_set(dir);
  ASSERT_EQ(run(base + "--romdir other --passes 50 --save-state 50 other.sta"), 0);
  const std::string good = read_file(dir / "good.sta");
  ASSERT_GT(good.size(), 40u);
  const size_t crc_at = good.size() - 4;

  std::string flipped = good;
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x10);
  std::string newer = good;
  put_u32(newer, 8, 2);
  put_u32(newer, crc_at, crc32(newer, crc_at));
  // A whole, correctly checksummed file whose machine part stops short.
  std::string short_body = good.substr(0, good.size() - 1000);
  put_u32(short_body, 32, static_cast<uint32_t>(short_body.size() - 36));
  short_body.append(4, '\0');
  put_u32(short_body, short_body.size() - 4, crc32(short_body, short_body.size() - 4));

  struct refusal {
    const char* name;
    std::string bytes;  // empty: the file named below as it is
    const char* file;
    const char* reason;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 1), "", "damaged: the file is"},
      {"bit flipped", flipped, "", "damaged: its checksum does not match"},
      {"another game", "", "drv.sta", "saved from the game 'drv', not 'corvane'"},
      {"another ROM set", "", "other.sta", "the state was saved with another ROM set"},
      {"newer format", newer, "", "written by a newer program (format 2, this program reads up to 1)"},
      {"machine part short", short_body, "", "the machine state is incomplete or damaged"},
      {"not a state", "[main]\nwidescreen=1\n", "", "not a save state"},
      {"missing", "", "none.sta", "none.sta refused: "},
  };
  for (const refusal& r : cases) {
    SCOPED_TRACE(r.name);
    std::string file = r.file;
    if (file.empty()) {
      file = "bad.sta";
      write("bad.sta", r.bytes);
    }
    fs::remove(dir / "corvane.log");
    ASSERT_EQ(run(base + "--passes 300 --stats after.txt --state " + file), 0);
    const std::string text = log();
    EXPECT_NE(text.find("state: " + file + " refused: "), std::string::npos) << text;
    EXPECT_NE(text.find(r.reason), std::string::npos) << text;
    EXPECT_NE(read_file(dir / "out.txt").find(r.reason), std::string::npos);
    EXPECT_EQ(machine_lines(stats("plain.txt")), machine_lines(stats("after.txt")));
  }
  // The good file itself loads.
  ASSERT_EQ(run(base + "--passes 300 --stats after.txt --state good.sta"), 0);
  EXPECT_NE(log().find("state: loaded good.sta (pass 200)"), std::string::npos);
  EXPECT_EQ(machine_lines(stats("plain.txt")), machine_lines(stats("after.txt")));
}

// The recompiled engine keeps no states: asked for one, it says so and runs on.
TEST_F(Game, TheRecompiledEngineSaysItKeepsNoStates) {
  ASSERT_EQ(run("--engine recompiled --turbo --passes 20 --save-state 10 x.sta --stats s.txt"), 0);
  EXPECT_EQ(stats("s.txt").at("machine"), "recompiled 6809");
  EXPECT_FALSE(fs::exists(dir / "x.sta"));
  EXPECT_NE(log().find("keeps no save states; set save_states=1 in [main] of corvane.ini"), std::string::npos);
}

}  // namespace
