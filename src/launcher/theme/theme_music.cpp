// The 1983 game's theme: a hidden child run records the attract mode's sound, the quiet ends are
// cut off and a pause is added so that the theme loops.
#include "launcher/theme/theme_music.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <new>

#include "base/log.h"
#include "launcher/menu/run_game.h"

namespace {

constexpr long recording_run_ms = 120000;
constexpr int wav_header_bytes = 44;
constexpr int sample_rate = 44100;
constexpr int loud = 300;                              // louder than +-300 is sound
constexpr size_t shortest_theme = sample_rate;         // one second between first and last sound
constexpr size_t tail_samples = sample_rate / 2;       // kept after the last sound
constexpr size_t pause_samples = sample_rate * 5 / 2;  // silence between two repetitions
// The recording run lasts 700 passes, a few seconds of sound; a recording of more than ten minutes
// is not one and is treated like memory running out.
constexpr size_t longest_recording = static_cast<size_t>(sample_rate) * 600;

std::string folder_of(const char* exe_path) {
  const std::string path = exe_path;
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void put_u32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put_u16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

bool is_loud(int16_t s) { return s > loud || s < -loud; }

// Reads the samples after the recording's header (not interpreted); false when there is no room.
bool read_recording(std::FILE* f, std::vector<int16_t>& samples) {
  if (std::fseek(f, 0, SEEK_END) != 0) return true;
  const long size = std::ftell(f);
  const size_t n = size > wav_header_bytes ? static_cast<size_t>(size - wav_header_bytes) / 2 : 0;
  if (n > longest_recording) return false;
  try {
    samples.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t m = 0;
  if (n > 0 && std::fseek(f, wav_header_bytes, SEEK_SET) == 0) m = std::fread(samples.data(), 2, n, f);
  samples.resize(m);
  if constexpr (std::endian::native == std::endian::big)
    for (int16_t& s : samples) {
      const auto u = static_cast<uint16_t>(s);
      s = static_cast<int16_t>(static_cast<uint16_t>(u << 8 | u >> 8));
    }
  return true;
}

}  // namespace

bool trim_theme(const int16_t* samples, size_t m, std::vector<int16_t>& theme) {
  theme.clear();
  size_t i = 0;
  while (i < m && !is_loud(samples[i])) ++i;
  size_t j = i;
  for (size_t k = m; k > i; --k) {
    if (is_loud(samples[k - 1])) {
      j = k;
      break;
    }
  }
  if (j - i < shortest_theme) return false;
  const size_t end = std::min(j + tail_samples, m);
  theme.reserve(end - i + pause_samples);
  theme.assign(samples + i, samples + end);
  theme.resize(theme.size() + pause_samples, 0);
  return true;
}

bool write_theme_wav(const char* path, const std::vector<int16_t>& samples) {
  const uint64_t data_bytes = static_cast<uint64_t>(samples.size()) * 2;
  if (data_bytes > 0xFFFFFFFFu - 36) return false;
  unsigned char h[wav_header_bytes] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  put_u32(h + 4, static_cast<uint32_t>(36 + data_bytes));
  put_u32(h + 16, 16);
  put_u16(h + 20, 1);  // PCM
  put_u16(h + 22, 1);  // mono
  put_u32(h + 24, sample_rate);
  put_u32(h + 28, sample_rate * 2);
  put_u16(h + 32, 2);
  put_u16(h + 34, 16);
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  put_u32(h + 40, static_cast<uint32_t>(data_bytes));

  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;
  unsigned char block[4096];
  for (size_t k = 0; ok && k < samples.size();) {
    size_t used = 0;
    for (; used < sizeof block && k < samples.size(); used += 2, ++k)
      put_u16(block + used, static_cast<uint16_t>(samples[k]));
    ok = std::fwrite(block, 1, used, f) == used;
  }
  if (std::fclose(f) != 0) ok = false;
  if (!ok) std::remove(path);  // a half-written theme would keep the next start from recording again
  return ok;
}

std::string prepare_music(const char* exe_path) {
  const std::string logos = folder_of(exe_path) + "logos/";
  const std::string theme_path = logos + "theme.wav";
  std::error_code error;
  if (std::filesystem::exists(theme_path, error)) return theme_path;

  const std::string script_path = logos + "theme.txt";
  const std::string recording_path = logos + "attract.wav";
  // Binary: the line ends in "\n" alone on every system.
  std::FILE* script = std::fopen(script_path.c_str(), "wb");
  if (!script) return theme_path;
  const bool script_ok = std::fputs("20 poke 0x4B34 0x55\n", script) >= 0;
  if (std::fclose(script) != 0 || !script_ok) {
    std::remove(script_path.c_str());
    return theme_path;
  }

  const std::vector<std::string> arguments = {"--game",       "corvane",  "--turbo",   "--hidden",
                                              "--no-nvram",   "--script", script_path, "--wav",
                                              recording_path, "--passes", "700"};
  LOG_INFO_F("recording the Corvane theme: %s %s", exe_path, argument_text(arguments).c_str());
  run_game(exe_path, arguments, recording_run_ms);
  std::remove(script_path.c_str());

  std::FILE* f = std::fopen(recording_path.c_str(), "rb");
  if (!f) {
    LOG_ERROR_F("no recording %s", recording_path.c_str());
    return theme_path;
  }
  std::vector<int16_t> recording;
  const bool room = read_recording(f, recording);
  std::fclose(f);
  std::remove(recording_path.c_str());
  if (!room) return theme_path;

  std::vector<int16_t> theme;
  bool found = false;
  try {
    found = trim_theme(recording.data(), recording.size(), theme);
  } catch (const std::bad_alloc&) {
    return theme_path;
  }
  if (!found) {
    LOG_ERROR_F("the theme was not in the recording");
    return theme_path;
  }
  write_theme_wav(theme_path.c_str(), theme);
  LOG_INFO_F("Corvane theme: %.1f s", static_cast<double>(theme.size()) / sample_rate);
  return theme_path;
}
