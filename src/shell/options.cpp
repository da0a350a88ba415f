// Command-line parsing.
#include "shell/options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

run_options g_options;

const char* const usage_text =
    "usage: [--rev 1|2] [--romdir DIR] [--test]\n"
    "                  [--nvram FILE] [--no-nvram]\n"
    "  testing:        [--script FILE] [--passes N] [--quit-after-ms MS] [--turbo] [--hidden]\n"
    "                  [--shot PASS FILE.png]... [--shot-size WxH] [--stats FILE] [--wav FILE]\n"
    "                  [--engine auto|recompiled|interpreted]";

namespace {

void copy_path(char (&dst)[max_path + 1], const char* src) {
  std::strncpy(dst, src, max_path);
  dst[max_path] = '\0';
}

// Moves each shot backwards past earlier shots of the same kind with a larger number; a shot
// of the other kind stops it, so runs of one kind are sorted and the runs keep their order.
void sort_shots(run_options& o) {
  for (int i = 1; i < o.shot_count; ++i) {
    shot moving = o.shots[i];
    int j = i;
    while (j > 0 && o.shots[j - 1].by_picture == moving.by_picture && o.shots[j - 1].number > moving.number) {
      o.shots[j] = o.shots[j - 1];
      --j;
    }
    o.shots[j] = moving;
  }
}

bool parse_shot_size(const char* text, int32_t& w, int32_t& h) {
  int a = 0, b = 0;
  if (std::sscanf(text, "%dx%d", &a, &b) != 2 || a < 16 || b < 16) return false;
  w = a;
  h = b;
  return true;
}

}  // namespace

bool parse_unsigned(const char* text, uint32_t& value) {
  if (!text || !*text || *text == '-' || *text == '+' || *text == ' ') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 0);
  if (errno || *end || v > 0xFFFFFFFFull) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

bool parse_milliseconds(const char* text, double& value) {
  // digits [. digits] [e [sign] digits], at least one digit before the exponent; no sign,
  // blank, hexadecimal form, inf or nan, which strtod would take.
  if (!text) return false;
  const char* p = text;
  int mantissa_digits = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p, ++mantissa_digits;
  if (*p == '.')
    for (++p; std::isdigit(static_cast<unsigned char>(*p)); ++p) ++mantissa_digits;
  if (mantissa_digits == 0) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  }
  if (*p) return false;
  const double v = std::strtod(text, nullptr);
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

int parse_command_line(int argc, char** argv, run_options& o, const char** wav_path) {
  if (wav_path) *wav_path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool has1 = i + 1 < argc;
    if (!std::strcmp(a, "--rev") && has1) {
      o.revision = std::atoi(argv[++i]);
    } else if (!std::strcmp(a, "--romdir") && has1) {
      copy_path(o.romdir, argv[++i]);
    } else if (!std::strcmp(a, "--test")) {
      o.test = true;
    } else if (!std::strcmp(a, "--nvram") && has1) {
      copy_path(o.nvram, argv[++i]);
    } else if (!std::strcmp(a, "--no-nvram")) {
      o.no_nvram = true;
    } else if (!std::strcmp(a, "--script") && has1) {
      copy_path(o.script, argv[++i]);
    } else if (!std::strcmp(a, "--passes") && has1) {
      if (!parse_unsigned(argv[++i], o.passes_limit)) return 1;
    } else if (!std::strcmp(a, "--quit-after-ms") && has1) {
      if (!parse_milliseconds(argv[++i], o.quit_after_ms)) return 1;
    } else if (!std::strcmp(a, "--turbo")) {
      o.turbo = true;
    } else if (!std::strcmp(a, "--hidden")) {
      o.hidden = true;
    } else if (!std::strcmp(a, "--shot") && i + 2 < argc) {
      if (o.shot_count >= max_shots) return 1;
      shot& s = o.shots[o.shot_count];
      const char* count = argv[++i];
      s.by_picture = count[0] == 'p';
      if (!parse_unsigned(s.by_picture ? count + 1 : count, s.number)) return 1;
      copy_path(s.path, argv[++i]);
      ++o.shot_count;
    } else if (!std::strcmp(a, "--shot-size") && has1) {
      o.shot_size_given = true;
      if (!parse_shot_size(argv[++i], o.shot_width, o.shot_height)) {
        o.shot_width = 960;
        o.shot_height = 720;
      }
    } else if (!std::strcmp(a, "--stats") && has1) {
      copy_path(o.stats, argv[++i]);
    } else if (!std::strcmp(a, "--wav") && has1) {
      if (wav_path) *wav_path = argv[++i];
      else ++i;
    } else if (!std::strcmp(a, "--engine") && has1) {
      const char* e = argv[++i];
      if (!std::strcmp(e, "auto")) o.engine = engine_choice::automatic;
      else if (!std::strcmp(e, "recompiled")) o.engine = engine_choice::recompiled;
      else if (!std::strcmp(e, "interpreted")) o.engine = engine_choice::interpreted;
      else return 1;
    } else if (!std::strcmp(a, "--game") && has1) {
      o.sequel = !std::strcmp(argv[++i], "drv");
      std::strcpy(o.title, o.sequel ? "Drevanth" : "Corvane");
    } else {
      return 1;
    }
  }
  if (o.shot_count > 0) o.turbo = true;
  if ((o.shot_count > 0 || o.turbo || o.hidden || o.script[0]) && !o.nvram[0]) o.no_nvram = true;
  sort_shots(o);
  return 0;
}
