// The theme file read back: a 16-bit mono 44,100 Hz PCM WAV, chunks walked, and the endless loop
// over its samples. The same on every system; only the playback differs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/log.h"
#include "launcher/theme/theme_music.h"

namespace {

// Assembles little-endian bytes by shifting, so the result is the same on either byte order: 44 AC
// 00 00 gives 0xAC44, which is 44100. The casts keep the top byte's shift in unsigned arithmetic.
uint32_t get_u32(const unsigned char* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t get_u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Walks the chunks up to the data chunk; nullptr when the samples were read, else the reason.
const char* parse_wav(std::FILE* f, long file_size, std::vector<int16_t>& samples) {
  unsigned char head[12];
  if (std::fread(head, 1, 12, f) != 12 || std::memcmp(head, "RIFF", 4) || std::memcmp(head + 8, "WAVE", 4))
    return "not a RIFF WAVE file";
  bool format_ok = false;
  for (;;) {
    unsigned char chunk[8];
    if (std::fread(chunk, 1, 8, f) != 8) return "no data chunk";
    const uint32_t size = get_u32(chunk + 4);
    const long body = std::ftell(f);
    // The declared size is checked against the bytes left in the file before it is used, so the
    // resize for the data chunk cannot ask for more than the file holds.
    if (body < 0 || size > static_cast<unsigned long>(file_size - body)) return "chunk runs past the end of the file";
    if (!std::memcmp(chunk, "fmt ", 4)) {
      unsigned char fmt[16];
      // A longer format chunk is accepted: its first 16 bytes are read, and the seek at the end of
      // the loop, which counts from body, skips the rest.
      if (size < 16 || std::fread(fmt, 1, 16, f) != 16) return "short format chunk";
      if (get_u16(fmt) != 1 || get_u16(fmt + 2) != 1 || get_u32(fmt + 4) != 44100 || get_u16(fmt + 14) != 16)
        return "not 16-bit mono 44,100 Hz PCM";
      format_ok = true;
    } else if (!std::memcmp(chunk, "data", 4)) {
      if (!format_ok) return "data before the format chunk";
      try {
        // Two bytes make one sample, so an odd last byte is dropped: size 5 gives 2 samples.
        samples.resize(size / 2);
      } catch (const std::bad_alloc&) {
        return "out of memory";
      }
      unsigned char block[4096];
      for (size_t k = 0; k < samples.size();) {
        const size_t want = std::min(sizeof block / 2, samples.size() - k);
        if (std::fread(block, 2, want, f) != want) return "short data chunk";
        for (size_t b = 0; b < want; ++b, ++k) samples[k] = static_cast<int16_t>(get_u16(block + 2 * b));
      }
      return nullptr;
    }
    // Chunks are padded to an even length and the padding is not counted in size: a chunk of 5
    // bytes with its body at 36 puts the next header at 42.
    if (std::fseek(f, body + size + (size & 1), SEEK_SET) != 0) return "cannot seek";
  }
}

}  // namespace

bool read_theme_wav(const char* path, std::vector<int16_t>& samples) {
  samples.clear();
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    LOG_WARN_F("theme %s not played: cannot open it", path);
    return false;
  }
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  // The seek to the end has just measured the file, so it must be rewound before parse_wav reads
  // the RIFF header from the start.
  const char* fault = size < 0 || std::fseek(f, 0, SEEK_SET) != 0 ? "cannot seek" : parse_wav(f, size, samples);
  std::fclose(f);
  if (fault) {
    // parse_wav may have resized or partly filled the vector before it gave up; a false result
    // leaves it empty.
    samples.clear();
    LOG_WARN_F("theme %s not played: %s", path, fault);
    return false;
  }
  return true;
}

void theme_loop_fill(const int16_t* theme, size_t n, size_t& pos, int16_t* out, size_t count) {
  // Without this return the loop below would not end: with n at 0 each run would be 0 and count
  // would stay as it is.
  if (n == 0) {
    std::memset(out, 0, count * sizeof *out);
    return;
  }
  while (count > 0) {
    // With n = 5, pos = 3 and count = 7 the first run copies 2 samples up to the end, pos wraps to
    // 0, the second run copies 5, and the wrap after the loop leaves pos at 0.
    if (pos >= n) pos = 0;
    const size_t run = std::min(count, n - pos);
    std::memcpy(out, theme + pos, run * sizeof *out);
    out += run;
    pos += run;
    count -= run;
  }
  if (pos >= n) pos = 0;
}

bool read_theme_to_play(const char* path, std::vector<int16_t>& samples) {
  // A null path returns without a log line; for a file that fails to read, read_theme_wav has
  // already logged the reason.
  if (!path || !read_theme_wav(path, samples)) return false;
  if (samples.empty()) {
    LOG_WARN_F("theme %s not played: no samples", path);
    return false;
  }
  return true;
}
