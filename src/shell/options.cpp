// Command-line parsing.
#include "shell/options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

// The command line of the process's one run (a process-wide service, like the log).
run_options g_options;

// One text for a bad command line and for --help.
const char* const usage_text =
    "usage: [--game corvane|drv] [--rev 1|2] [--romdir DIR] [--test]\n"
    "                  [--nvram FILE] [--no-nvram]\n"
    "  testing:        [--script FILE] [--passes N] [--quit-after-ms MS] [--turbo] [--hidden]\n"
    "                  [--shot PASS FILE.png]... [--shot-size WxH] [--stats FILE] [--wav FILE]\n"
    "                  [--engine auto|recompiled|interpreted]\n"
    "  save states:    [--state FILE] [--save-state PASS FILE]\n"
    "  recordings:     [--record FILE] [--playback FILE]\n"
    "  information:    [--help] [--version]\n";

namespace {

// strncpy writes no terminator when src has max_path characters or more, so the last byte is set
// by hand. Longer text is cut to max_path characters.
void copy_path(char (&dst)[max_path + 1], const char* src) {
  std::strncpy(dst, src, max_path);
  dst[max_path] = '\0';
}

// Moves each shot backwards past earlier shots of the same kind with a larger number; a shot
// of the other kind stops it, so runs of one kind are sorted and the runs keep their order.
void sort_shots(run_options& o) {
  // An insertion sort. Passes 300 and 100, picture 50, pass 20 become 100, 300, picture 50, 20:
  // the last stays behind the picture shot. The strict comparison keeps shots with equal numbers
  // in command-line order.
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

// w and h are written only on success, and each side must be at least 16.
bool parse_shot_size(const char* text, int32_t& w, int32_t& h) {
  int a = 0, b = 0;
  if (std::sscanf(text, "%dx%d", &a, &b) != 2 || a < 16 || b < 16) return false;
  w = a;
  h = b;
  return true;
}

}  // namespace

bool parse_unsigned(const char* text, uint32_t& value) {
  // strtoull would accept a leading sign or blank, and would negate a number after a minus into a
  // large unsigned one, so these are turned away first.
  if (!text || !*text || *text == '-' || *text == '+' || *text == ' ') return false;
  // strtoull sets errno on overflow but does not clear it on success, so an old error would
  // otherwise count against this number.
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 0);
  // errno catches numbers beyond 64 bits, and the last test those beyond 32, such as 4294967296.
  // *end catches leftovers: "08" is read as octal, stops at the 8 and is refused.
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
  // Digits on either side of the point count together, so "5." and ".5" pass while "." does not.
  if (mantissa_digits == 0) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  }
  if (*p) return false;
  // The scan has already shown that the whole text is a number, so strtod's end pointer is not
  // needed.
  const double v = std::strtod(text, nullptr);
  // "1e999" has a valid form but overflows to infinity, and is refused here before value is
  // touched.
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

namespace {

// Arguments each option takes; -1 for a name that is not an option.
int option_arity(const char* a) {
  static const struct {
    const char* name;
    int arguments;
  } table[] = {{"--rev", 1},    {"--romdir", 1},    {"--test", 0},          {"--nvram", 1}, {"--no-nvram", 0},
               {"--script", 1}, {"--passes", 1},    {"--quit-after-ms", 1}, {"--turbo", 0}, {"--hidden", 0},
               {"--shot", 2},   {"--shot-size", 1}, {"--stats", 1},         {"--wav", 1},   {"--engine", 1},
               {"--game", 1},   {"--help", 0},      {"--version", 0},       {"--state", 1}, {"--save-state", 2},
               {"--record", 1}, {"--playback", 1}};
  for (const auto& o : table)
    if (!std::strcmp(a, o.name)) return o.arguments;
  return -1;
}

// Returns 1, the parser's failure result, so a caller can report and leave in one statement.
// problem may be null.
int fail(std::string* problem, std::string text) {
  if (problem) *problem = std::move(text);
  return 1;
}

int bad_value(std::string* problem, const char* value, const char* option) {
  return fail(problem, std::string("bad value '") + value + "' for " + option);
}

}  // namespace

int parse_command_line(int argc, char** argv, run_options& o, const char** wav_path, std::string* problem) {
  if (wav_path) *wav_path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const int arity = option_arity(a);
    if (arity < 0)
      return fail(problem, std::string(a[0] == '-' ? "unknown option '" : "unexpected argument '") + a + "'");
    // Checks once that all the option's arguments exist, so the branches below can use argv[++i]
    // freely. With argc 3, "--shot 10" has i 1 and arity 2, and 1 + 2 >= 3 fails.
    if (i + arity >= argc)
      return fail(problem, std::string(a) + (arity == 1 ? " needs a value" : " needs PASS and FILE"));
    // Leaves at once: later arguments are not looked at, and the adjustments after the loop are
    // not made. An earlier bad argument has already returned 1.
    if (!std::strcmp(a, "--help")) return command_line_help;
    if (!std::strcmp(a, "--version")) return command_line_version;
    if (!std::strcmp(a, "--rev")) {
      o.revision = std::atoi(argv[++i]);
    } else if (!std::strcmp(a, "--romdir")) {
      copy_path(o.romdir, argv[++i]);
    } else if (!std::strcmp(a, "--test")) {
      o.test = true;
    } else if (!std::strcmp(a, "--nvram")) {
      copy_path(o.nvram, argv[++i]);
    } else if (!std::strcmp(a, "--no-nvram")) {
      o.no_nvram = true;
    } else if (!std::strcmp(a, "--script")) {
      copy_path(o.script, argv[++i]);
    } else if (!std::strcmp(a, "--passes")) {
      // i has moved on to the value by the time bad_value reads argv[i], while a still points at
      // the option's name.
      if (!parse_unsigned(argv[++i], o.passes_limit)) return bad_value(problem, argv[i], a);
    } else if (!std::strcmp(a, "--quit-after-ms")) {
      if (!parse_milliseconds(argv[++i], o.quit_after_ms)) return bad_value(problem, argv[i], a);
    } else if (!std::strcmp(a, "--turbo")) {
      o.turbo = true;
    } else if (!std::strcmp(a, "--hidden")) {
      o.hidden = true;
    } else if (!std::strcmp(a, "--shot")) {
      if (o.shot_count >= max_shots) return fail(problem, "more than 16 --shot options");
      shot& s = o.shots[o.shot_count];
      const char* count = argv[++i];
      // "p300" means picture 300 and "300" means pass 300. The prefix is skipped for the number,
      // but an error quotes the whole text.
      s.by_picture = count[0] == 'p';
      if (!parse_unsigned(s.by_picture ? count + 1 : count, s.number)) return bad_value(problem, count, a);
      copy_path(s.path, argv[++i]);
      // Counted only once both arguments are stored, so a shot with a bad number is never
      // included.
      ++o.shot_count;
    } else if (!std::strcmp(a, "--state")) {
      copy_path(o.state, argv[++i]);
    } else if (!std::strcmp(a, "--record")) {
      copy_path(o.record, argv[++i]);
    } else if (!std::strcmp(a, "--playback")) {
      copy_path(o.playback, argv[++i]);
    } else if (!std::strcmp(a, "--save-state")) {
      if (!parse_unsigned(argv[++i], o.save_state_pass)) return bad_value(problem, argv[i], a);
      copy_path(o.save_state, argv[++i]);
    } else if (!std::strcmp(a, "--shot-size")) {
      o.shot_size_given = true;
      // A bad size is not an error. It sets 960x720, replacing the size from an earlier
      // --shot-size too.
      if (!parse_shot_size(argv[++i], o.shot_width, o.shot_height)) {
        o.shot_width = 960;
        o.shot_height = 720;
      }
    } else if (!std::strcmp(a, "--stats")) {
      copy_path(o.stats, argv[++i]);
    } else if (!std::strcmp(a, "--wav")) {
      // The pointer goes into argv and is not a copy. Without wav_path the argument must still be
      // stepped over, or the next round would take it for an option.
      if (wav_path) *wav_path = argv[++i];
      else ++i;
    } else if (!std::strcmp(a, "--engine")) {
      const char* e = argv[++i];
      if (!std::strcmp(e, "auto")) o.engine = engine_choice::automatic;
      else if (!std::strcmp(e, "recompiled")) o.engine = engine_choice::recompiled;
      else if (!std::strcmp(e, "interpreted")) o.engine = engine_choice::interpreted;
      else return bad_value(problem, e, a);
    } else if (!std::strcmp(a, "--game")) {
      const char* g = argv[++i];
      if (!std::strcmp(g, "drv")) o.sequel = true;
      else if (!std::strcmp(g, "corvane")) o.sequel = false;
      else return fail(problem, std::string("unknown game '") + g + "' for --game (corvane or drv)");
      std::strcpy(o.title, o.sequel ? "Drevanth" : "Corvane");
    }
  }
  // These rules wait until the loop has ended, so the order of the options does not affect them.
  if (o.shot_count > 0) o.turbo = true;
  // Naming a file with --nvram lifts this rule, so "--hidden --nvram FILE" leaves no_nvram false.
  // An explicit --no-nvram still holds, as nothing here clears the flag.
  if ((o.shot_count > 0 || o.turbo || o.hidden || o.script[0]) && !o.nvram[0]) o.no_nvram = true;
  // Unlike the rule above, this one applies even when --nvram names a file.
  if (o.playback[0]) o.no_nvram = true;  // a playback's NVRAM is the recording's, and is not saved
  sort_shots(o);
  return 0;
}
