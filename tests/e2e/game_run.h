// The game run as a user runs it, through the headless executable: each case in a folder of its
// own (its INI, log and NVRAM files live beside the executable), with the demo ROM sets linked in.
#pragma once

#include <sys/wait.h>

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
#include <png.h>
#include "support/file_text.h"

namespace e2e {

namespace fs = std::filesystem;

inline std::string read_file(const std::filesystem::path& p) { return support::read_file(p); }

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
    fs::copy_file(bin / "corvane-headless", dir / "corvane-headless");
    fs::create_directory_symlink(bin / "roms", dir / "roms");
  }

  // Runs the program with the arguments; returns its exit code.
  int run(const std::string& args) {
    const std::string cmd = "cd '" + dir.string() + "' && ./corvane-headless " + args + " > out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// An RGB image read from a PNG file; empty when it cannot be read.
struct rgb_image {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool cyan(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgb[(y * width + x) * 3];
    return p[0] < 60 && p[1] > 150 && p[2] > 150;
  }
};
inline rgb_image read_png(const fs::path& path) {
  rgb_image out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_stdio(&image, f)) {
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
      out.width = image.width;
      out.height = image.height;
    } else {
      out.rgb.clear();
    }
  }
  std::fclose(f);
  return out;
}

}  // namespace e2e
