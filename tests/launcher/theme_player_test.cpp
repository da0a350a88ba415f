/*
 * Checks the way from a theme file to the sound device: which WAV files are read, how the samples
 * repeat without a gap, and how playback starts and stops. The files are built byte by byte, so
 * that one field at a time can be wrong. Playback is state of the whole process, reached through
 * free functions, so the player tests stop it after each run and check that SDL's audio is closed
 * again.
 */
#include <SDL.h>

#include <chrono>
#include <thread>

#include "child_fixture.h"
#include "launcher/theme/theme_music.h"

using namespace child_test;

namespace {

// A WAV file of our own making with the fields that matter as parameters.
std::string wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t data_size,
                size_t data_present, const std::string& extra_chunk = "") {
  std::string b;
  // Writes the lowest byte first by shifting, so the result does not depend on the machine's byte
  // order.
  auto u32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i));
  };
  auto u16 = [&b](uint16_t v) {
    b += static_cast<char>(v);
    b += static_cast<char>(v >> 8);
  };
  b += "RIFF";
  u32(0);  // not checked by the reader
  b += "WAVEfmt ";
  u32(16);
  u16(format);
  u16(channels);
  u32(rate);
  // Bytes per second, then bytes per frame: 88,200 and 2 for 44,100 Hz, mono, 16 bits.
  u32(rate * channels * bits / 8);
  u16(static_cast<uint16_t>(channels * bits / 8));
  u16(bits);
  // Goes between the format and the data, so a reader that expects the data at a fixed offset
  // fails.
  b += extra_chunk;
  b += "data";
  // The stated size. The bytes really written are data_present, and the two differ for a file cut
  // short.
  u32(data_size);
  for (size_t i = 0; i < data_present; ++i) b += static_cast<char>(i & 1 ? 0x01 : 0x00);  // samples of 256
  return b;
}

}  // namespace

TEST(ThemeLoop, WrapsAroundTheTheme) {
  const int16_t theme[5] = {10, 11, 12, 13, 14};
  struct row {
    size_t n, pos, count;
    std::vector<int16_t> out;
    size_t pos_after;
  };
  // The position after a call is (pos + count) mod n: from 3, seven samples of a theme of five end
  // at 0, and from 4, twelve end at 1. A position at the end is given as 0, not as n. An empty
  // theme gives zeros and leaves the position alone.
  const row rows[] = {
      {5, 0, 3, {10, 11, 12}, 3},
      {5, 3, 7, {13, 14, 10, 11, 12, 13, 14}, 0},
      {5, 4, 12, {14, 10, 11, 12, 13, 14, 10, 11, 12, 13, 14, 10}, 1},
      {1, 0, 3, {10, 10, 10}, 0},
      {0, 0, 4, {0, 0, 0, 0}, 0},
  };
  for (const row& r : rows) {
    // Filled with -1 so that a sample left unwritten shows, also in the row that expects zeros.
    std::vector<int16_t> out(r.count, -1);
    size_t pos = r.pos;
    theme_loop_fill(theme, r.n, pos, out.data(), r.count);
    EXPECT_EQ(out, r.out) << r.n << " " << r.pos;
    EXPECT_EQ(pos, r.pos_after) << r.n << " " << r.pos;
  }
}

using ThemeFile = ChildRun;

TEST_F(ThemeFile, OnlyOurKindOfWavIsRead) {
  struct row {
    const char* name;
    std::string bytes;
    size_t samples;  // ~0 when the file is refused
  };
  // 8 bytes of chunk header, 3 of content and 1 of padding that the size does not count. A reader
  // that skips only the stated 3 bytes looks for the next chunk one byte too early.
  const std::string list = std::string("LIST\x03\0\0\0abc\0", 12);  // odd size, padded
  // Zero cannot stand for a refusal, because a file without samples is read with success.
  const size_t refused = ~size_t{0};
  const row rows[] = {
      {"ours", wav(1, 1, 44100, 16, 8, 8), 4},
      {"a chunk before the data", wav(1, 1, 44100, 16, 6, 6, list), 3},
      {"no samples", wav(1, 1, 44100, 16, 0, 0), 0},
      {"stereo", wav(1, 2, 44100, 16, 8, 8), refused},
      {"8-bit", wav(1, 1, 44100, 8, 8, 8), refused},
      {"22,050 Hz", wav(1, 1, 22050, 16, 8, 8), refused},
      {"float", wav(3, 1, 44100, 16, 8, 8), refused},
      {"data cut short", wav(1, 1, 44100, 16, 800, 8), refused},
      {"no data chunk", wav(1, 1, 44100, 16, 8, 8).substr(0, 36), refused},
      {"not RIFF", "RIFX" + wav(1, 1, 44100, 16, 8, 8).substr(4), refused},
      {"text", "20 poke 0x4B34 0x55\n", refused},
      {"empty", "", refused},
  };
  for (const row& r : rows) {
    const fs::path p = dir / "theme.wav";
    write_file(p, r.bytes);
    // The old sample must go in both cases: replaced when the file is read, cleared when it is
    // refused.
    std::vector<int16_t> samples = {7};
    const bool read = read_theme_wav(p.c_str(), samples);
    ASSERT_EQ(read, r.samples != refused) << r.name;
    if (read) {
      EXPECT_EQ(samples, std::vector<int16_t>(r.samples, 256)) << r.name;
    } else {
      EXPECT_TRUE(samples.empty()) << r.name;
    }
  }
  std::vector<int16_t> none;
  EXPECT_FALSE(read_theme_wav((dir / "missing.wav").c_str(), none));
  EXPECT_NE(log_text().find("not 16-bit mono 44,100 Hz PCM"), std::string::npos) << log_text();
}

// SDL's dummy driver plays in real time without a sound card.
class ThemePlayer : public ChildRun {
 protected:
  void SetUp() override {
    ChildRun::SetUp();
    // Set before the test body runs, since SDL picks its driver when audio is initialised.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    // Stops playback first, so that a test which failed halfway does not leave it running into the
    // base's clean-up and the next test.
    music_stop();
    ChildRun::TearDown();
  }
};

TEST_F(ThemePlayer, FilesThatAreNoThemeStaySilent) {
  write_file(dir / "text.wav", "not a wav file at all");
  write_file(dir / "stereo.wav", wav(1, 2, 44100, 16, 8, 8));
  for (const fs::path& p : {dir / "missing.wav", dir / "text.wav", dir / "stereo.wav"}) {
    music_start(p.c_str());
    EXPECT_FALSE(music_playing()) << p;
  }
  music_start(nullptr);
  EXPECT_FALSE(music_playing());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);  // nothing left open
}

TEST_F(ThemePlayer, PlaysTheThemeInALoopUntilStopped) {
  music_stop();  // stop without start
  const fs::path p = dir / "theme.wav";
  const std::vector<int16_t> theme(4410, 1000);  // 0.1 s
  ASSERT_TRUE(write_theme_wav(p.c_str(), theme));
  // Two full rounds show that playback can start again after a stop.
  for (int round = 0; round < 2; ++round) {  // a second start restarts it
    music_start(p.c_str());
    music_start(p.c_str());
    ASSERT_TRUE(music_playing()) << round;
    // Three passes last about 0.3 s; the deadline only keeps a player that stands still from
    // hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (music_samples_played() < 3 * theme.size() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(music_samples_played(), 3 * theme.size()) << round;  // looped past the end twice
    EXPECT_TRUE(music_playing()) << round;
    music_stop();
    EXPECT_FALSE(music_playing()) << round;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << round;
    // A second stop in a row must do no harm.
    music_stop();
  }
}
