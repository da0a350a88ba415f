// The game run as a user runs it, through the headless executable: each case in a folder of its
// own (its INI, log and NVRAM files live beside the executable), with a copy of the demo ROM sets.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/png_reader.h"

namespace e2e {

namespace fs = std::filesystem;

inline std::string read_file(const std::filesystem::path& p) { return support::read_file(p); }

// An executable of the build under its name on this system.
inline std::string exe(const std::string& name) { return name + CORVANE_EXE_SUFFIX; }

// What a program wrote on its console, with Windows' line ends read as '\n'.
inline std::string console_text(const std::filesystem::path& p) {
  const std::string text = read_file(p);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

inline unsigned long num(const std::map<std::string, std::string>& m, const char* key) {
  const auto it = m.find(key);
  return it == m.end() ? ~0ul : std::stoul(it->second, nullptr, key == std::string("phase") ? 16 : 10);
}

// Samples of a mono 16-bit WAV file, after checking its header.
inline std::vector<int16_t> wav_samples(const std::string& wav) {
  std::vector<int16_t> out;
  if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 8, "WAVEfmt ") != 0) return out;
  uint32_t data_size = 0;
  for (int i = 0; i < 4; ++i) data_size |= static_cast<uint32_t>(static_cast<unsigned char>(wav[40 + i])) << (8 * i);
  if (data_size != wav.size() - 44) return out;
  for (size_t i = 44; i + 1 < wav.size(); i += 2)
    out.push_back(
        static_cast<int16_t>(static_cast<unsigned char>(wav[i]) | static_cast<unsigned char>(wav[i + 1]) << 8));
  return out;
}

inline double rms(const std::vector<int16_t>& a, const std::vector<int16_t>* minus = nullptr) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double v = a[i] - (minus && i < minus->size() ? (*minus)[i] : 0);
    sum += v * v;
  }
  return a.empty() ? 0 : std::sqrt(sum / a.size());
}

class Game : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(CORVANE_BINARY_DIR) / "test-tmp" / "e2e" / info->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path bin = fs::path(CORVANE_BINARY_DIR) / "bin";
    fs::copy_file(bin / exe("corvane-headless"), dir / exe("corvane-headless"));
    // A copy, not a link: not every system lets a test make links (the sets are small).
    fs::copy(bin / "roms", dir / "roms", fs::copy_options::recursive);
  }

  // Runs the program in the test's folder with the arguments (split at spaces), its console
  // output in out.txt; returns its exit code (-1 when it did not end in time).
  int run(const std::string& args) {
    support::child_run r;
    r.program = dir / exe("corvane-headless");
    r.args = support::split_args(args);
    r.dir = dir;
    r.out = dir / "out.txt";
    const support::child_result result = support::run_child(r);
    EXPECT_TRUE(result.started) << result.error;
    return result.code;
  }

  std::map<std::string, std::string> stats(const char* name = "stats.txt") {
    std::map<std::string, std::string> m;
    std::istringstream in(read_file(dir / name));
    std::string line;
    while (std::getline(in, line)) {
      const auto space = line.find(' ');
      if (space != std::string::npos) m[line.substr(0, space)] = line.substr(space + 1);
    }
    return m;
  }

  void write(const char* name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  std::string log(const char* name = "corvane.log") { return read_file(dir / name); }

  // Two runs of the same arguments, the second with speech muted in the settings file ini:
  // POKEY sound in both, speech in what the first adds, the WAV as long as the report says.
  void expect_music_and_speech(const std::string& args, const char* ini) {
    ASSERT_EQ(run(args + " --wav all.wav --stats stats.txt"), 0);
    write(ini, "[sound]\nspeech_volume=0\n");
    ASSERT_EQ(run(args + " --wav music.wav"), 0);
    const std::vector<int16_t> all = wav_samples(read_file(dir / "all.wav"));
    const std::vector<int16_t> music = wav_samples(read_file(dir / "music.wav"));
    ASSERT_FALSE(all.empty());
    ASSERT_EQ(all.size(), music.size());
    EXPECT_EQ(all.size(), num(stats(), "audio_frames"));
    EXPECT_GT(rms(music), 200.0);        // POKEY music and effects
    EXPECT_GT(rms(all, &music), 100.0);  // what speech adds
  }

  fs::path dir;
};

// The strokes of a vector dump the launcher keeps as a logo: blue or cyan (blue is the dump's
// high byte). above_200 counts those with an end above logical y 200; bad_lines those that do
// not read as six fields.
struct logo_count {
  int strokes = 0, above_200 = 0, bad_lines = 0;
};
inline logo_count count_logo_strokes(const std::string& vec_text) {
  logo_count c;
  std::istringstream vec(vec_text);
  std::string line;
  while (std::getline(vec, line)) {
    float x0, y0, x1, y1;
    unsigned colour;
    int intensity;
    if (std::sscanf(line.c_str(), "%f %f %f %f %X %d", &x0, &y0, &x1, &y1, &colour, &intensity) != 6) {
      ++c.bad_lines;
    } else if (colour == 0xFF0000 || colour == 0xFFFF00) {
      ++c.strokes;
      if (y0 > 200.0f || y1 > 200.0f) ++c.above_200;
    }
  }
  return c;
}

using support::rgb_image;
inline rgb_image read_png(const fs::path& path) { return support::read_png_rgb(path); }

}  // namespace e2e
