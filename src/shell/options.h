// Program-wide settings from the command line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/paths.h"

constexpr int max_shots = 16;

struct shot {
  uint32_t number = 0;
  bool by_picture = false;  // the number counts pictures instead of passes
  char path[max_path + 1] = {};
};

// Which engine runs the 1983 game: the recompiled code when the ROM set is the one it was made
// from (auto), always the recompiled code (a different set is then refused), or always the
// interpreted cores.
enum class engine_choice { automatic, recompiled, interpreted };

struct run_options {
  bool sequel = false;
  engine_choice engine = engine_choice::automatic;
  char title[16] = "Corvane";
  int32_t revision = 2;
  char romdir[max_path + 1] = {};  // override of the configured ROM directory
  char script[max_path + 1] = {};
  char stats[max_path + 1] = {};
  char nvram[max_path + 1] = {};
  bool turbo = false;
  bool hidden = false;
  bool test = false;
  bool no_nvram = false;
  uint32_t passes_limit = 0;  // 0 = none
  double quit_after_ms = 0;   // 0 = none
  int shot_count = 0;
  shot shots[max_shots];
  int32_t shot_width = 960;
  int32_t shot_height = 720;
  bool shot_size_given = false;  // --shot-size was on the command line
  char state[max_path + 1] = {};       // --state: the run starts from this save state
  char save_state[max_path + 1] = {};  // --save-state: saved here at save_state_pass
  uint32_t save_state_pass = 0;
  char record[max_path + 1] = {};    // --record: the run's inputs into this file
  char playback[max_path + 1] = {};  // --playback: the inputs come from this recording
  // A playback's settings, in force over the settings file's (which keeps its own): -1 none.
  int forced_widescreen = -1;
  bool playback_needs_states = false;  // the recording starts from a save state
  int forced_dsw[2] = {-1, -1};
  bool quit = false;
};

extern run_options g_options;

// The usage, naming every option and ending in a line break: --help prints it on standard
// output, a bad command line on standard error (and in a message box on Windows).
extern const char* const usage_text;

// Results of parse_command_line besides 0 (run) and 1 (a bad command line).
constexpr int command_line_help = 2;     // --help: print usage_text, exit 0
constexpr int command_line_version = 3;  // --version: print the name and version, exit 0

// Parses argv[1..argc-1] into out, left to right. Returns 0 on success, 1 on failure (problem,
// when given, then names the argument at fault: "unknown option '--x'", "--rev needs a value",
// "bad value 'ten' for --passes", ...), or command_line_help / command_line_version at the first
// --help or --version. Opening the WAV file is left to the caller (wav_path receives the --wav
// argument, or stays null), so parsing itself has no side effects.
int parse_command_line(int argc, char** argv, run_options& out, const char** wav_path, std::string* problem = nullptr);

// Unsigned number as C's strtoul with base 0 reads it (decimal, 0x hex, leading-0 octal).
// Returns false when the text is not entirely such a number.
bool parse_unsigned(const char* text, uint32_t& value);

// Non-negative decimal number with an optional fraction and exponent ("12.5", "1e3"), as
// --quit-after-ms takes it. Returns false, leaving value alone, for anything else: signs,
// blanks, hexadecimal, inf, nan, or a number too large to be finite.
bool parse_milliseconds(const char* text, double& value);
