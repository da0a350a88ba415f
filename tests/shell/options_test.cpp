/*
 * Runs argument lists through parse_command_line and checks the result code, the problem text and
 * the options filled in. The parse helper turns a list of strings into the argc and argv of a real
 * program start, so each test states just the arguments. A result of 0 means the run may start, 1
 * a bad line, and help and version have codes of their own. Most tests begin each case with new
 * run_options, because values set by one line would otherwise carry over into the next.
 */
#include "shell/options.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The list is taken by value because argv needs writable text and the program name goes in front,
// where main would have it. Both wav and problem may be left out.
int parse(std::vector<std::string> args, run_options& o, std::string* wav = nullptr, std::string* problem = nullptr) {
  args.insert(args.begin(), "prog");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  const char* wav_path = nullptr;
  const int result = parse_command_line(static_cast<int>(argv.size()), argv.data(), o, &wav_path, problem);
  // Copied while args still exists. No --wav and an empty --wav value both give "".
  if (wav) *wav = wav_path ? wav_path : "";
  return result;
}

struct failure_case {
  const char* name;
  std::vector<std::string> args;
  const char* problem;  // what the console is told
};

TEST(CommandLine, BadLinesFail) {
  std::vector<std::string> seventeen;
  // Each round adds three arguments with a valid pass number, 0 to 16, so the count is the only
  // thing wrong. The first 16 shots are accepted and the last one fails.
  for (int i = 0; i < 17; ++i) {
    seventeen.push_back("--shot");
    seventeen.push_back(std::to_string(i));
    seventeen.push_back("f.png");
  }
  const failure_case cases[] = {
      {"rev without value", {"--rev"}, "--rev needs a value"},
      {"unknown option", {"--turbo", "--bogus", "--help"}, "unknown option '--bogus'"},
      {"case matters", {"--TURBO"}, "unknown option '--TURBO'"},
      {"shot with one argument", {"--shot", "10"}, "--shot needs PASS and FILE"},
      {"seventeenth shot", seventeen, "more than 16 --shot options"},
      {"shot pass not a number", {"--shot", "p1x", "a.png"}, "bad value 'p1x' for --shot"},
      {"passes not a number", {"--passes", "ten"}, "bad value 'ten' for --passes"},
      {"quit after not a number", {"--quit-after-ms", "soon"}, "bad value 'soon' for --quit-after-ms"},
      {"plain word", {"corvane"}, "unexpected argument 'corvane'"},
      {"engine without value", {"--engine"}, "--engine needs a value"},
      {"unknown engine", {"--engine", "native"}, "bad value 'native' for --engine"},
      {"engine case matters", {"--engine", "Auto"}, "bad value 'Auto' for --engine"},
      {"game without value", {"--game"}, "--game needs a value"},
      {"unknown game", {"--game", "foo"}, "unknown game 'foo' for --game (corvane or drv)"},
      {"game case matters", {"--game", "Corvane"}, "unknown game 'Corvane' for --game (corvane or drv)"},
      {"game name with more", {"--game", "drv2"}, "unknown game 'drv2' for --game (corvane or drv)"},
      {"empty game", {"--game", ""}, "unknown game '' for --game (corvane or drv)"},
  };
  for (const auto& c : cases) {
    run_options o;
    std::string problem;
    // Parsing stops at the first bad argument, so in --turbo --bogus --help the problem is --bogus
    // and the help is not reached.
    EXPECT_EQ(parse(c.args, o, nullptr, &problem), 1) << c.name;
    EXPECT_EQ(problem, c.problem) << c.name;
  }
}

// --help and --version end parsing where they stand; an earlier bad argument still fails.
TEST(CommandLine, HelpAndVersion) {
  const struct {
    std::vector<std::string> args;
    int result;
  } cases[] = {
      {{"--help"}, command_line_help},
      {{"--version"}, command_line_version},
      {{"--turbo", "--version", "--bogus"}, command_line_version},
      {{"--help", "--version"}, command_line_help},
      {{"--passes", "x", "--help"}, 1},
      {{"--HELP"}, 1},
  };
  for (const auto& c : cases) {
    run_options o;
    EXPECT_EQ(parse(c.args, o), c.result) << c.args[0];
  }
  const std::string help = usage_text;
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(help.rfind("usage: [--game corvane|drv] [--rev 1|2]", 0), 0u) << help;
  for (const char* option : {"--shot PASS FILE.png", "--engine auto|recompiled|interpreted", "--help", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_EQ(help.back(), '\n');
}

// Only finite, non-negative decimal numbers end a run after that many milliseconds.
TEST(CommandLine, QuitAfterMilliseconds) {
  struct quit_case {
    const char* text;
    int result;
    double ms;
  };
  // Several refused texts are ones that strtod would take: nan, inf, 0x10, a sign or a leading
  // blank. 1e309 is too large for a double, and -0 is refused for its sign although it equals
  // zero. A digit is needed on at least one side of the point: .5 and 7. pass, a lone point does
  // not.
  const quit_case cases[] = {
      {"500", 0, 500},  {"12.5", 0, 12.5},   {"0", 0, 0},     {".5", 0, 0.5}, {"7.", 0, 7},
      {"1e3", 0, 1000}, {"2.5E-1", 0, 0.25}, {"0010", 0, 10}, {"nan", 1, 0},  {"NAN", 1, 0},
      {"inf", 1, 0},    {"infinity", 1, 0},  {"1e309", 1, 0}, {"-5", 1, 0},   {"-0", 1, 0},
      {"+5", 1, 0},     {"0x10", 1, 0},      {"12abc", 1, 0}, {"", 1, 0},     {" 5", 1, 0},
      {"5 ", 1, 0},     {".", 1, 0},         {"1e", 1, 0},    {"e5", 1, 0},   {"1.2.3", 1, 0},
  };
  for (const quit_case& c : cases) {
    run_options o;
    EXPECT_EQ(parse({"--quit-after-ms", c.text}, o), c.result) << '"' << c.text << '"';
    // A refused text promises nothing about the value left in the options.
    if (c.result == 0) {
      EXPECT_DOUBLE_EQ(o.quit_after_ms, c.ms) << '"' << c.text << '"';
    }
  }
}

TEST(CommandLine, ValuesAndDefaults) {
  run_options o;
  std::string wav;
  ASSERT_EQ(parse({"--rev", "1", "--romdir", "/r", "--passes", "0x20", "--quit-after-ms", "12.5", "--stats", "s.txt",
                   "--wav", "a.wav", "--game", "drv", "--test"},
                  o, &wav),
            0);
  EXPECT_EQ(o.revision, 1);
  EXPECT_STREQ(o.romdir, "/r");
  // The pass count takes its base from the prefix: 0x20 is 32 and, further down, 010 is 8.
  // --quit-after-ms differs and reads 0010 as ten.
  EXPECT_EQ(o.passes_limit, 0x20u);
  EXPECT_DOUBLE_EQ(o.quit_after_ms, 12.5);
  EXPECT_STREQ(o.stats, "s.txt");
  EXPECT_EQ(wav, "a.wav");
  EXPECT_TRUE(o.sequel);
  // The title follows from --game, there is no option for it in this line.
  EXPECT_STREQ(o.title, "Drevanth");
  EXPECT_TRUE(o.test);
  EXPECT_FALSE(o.turbo);
  // None of the options in this line turns the NVRAM off, not even --test.
  EXPECT_FALSE(o.no_nvram);

  run_options octal;
  ASSERT_EQ(parse({"--passes", "010", "--game", "corvane"}, octal), 0);
  EXPECT_EQ(octal.passes_limit, 8u);
  EXPECT_STREQ(octal.title, "Corvane");
}

TEST(CommandLine, EngineChoice) {
  const struct {
    const char* text;
    engine_choice engine;
  } cases[] = {{"auto", engine_choice::automatic},
               {"recompiled", engine_choice::recompiled},
               {"interpreted", engine_choice::interpreted}};
  for (const auto& c : cases) {
    run_options o;
    // Starts from a different engine than the one asked for, so the check passes only if the
    // option really wrote the field. For auto that start is interpreted, as automatic is also the
    // default.
    o.engine = c.engine == engine_choice::automatic ? engine_choice::interpreted : engine_choice::automatic;
    ASSERT_EQ(parse({"--engine", c.text}, o), 0) << c.text;
    EXPECT_EQ(o.engine, c.engine) << c.text;
  }
  run_options fresh;
  EXPECT_EQ(fresh.engine, engine_choice::automatic);
  EXPECT_NE(std::string(usage_text).find("--engine auto|recompiled|interpreted"), std::string::npos);
}

TEST(CommandLine, ShotsImplyTurboAndNoNvram) {
  run_options o;
  ASSERT_EQ(parse({"--shot", "p7", "x.png"}, o), 0);
  EXPECT_TRUE(o.turbo);
  EXPECT_TRUE(o.no_nvram);
  // The p makes 7 a picture number. Without it the number would be a pass.
  EXPECT_TRUE(o.shots[0].by_picture);
  EXPECT_EQ(o.shots[0].number, 7u);

  run_options kept;
  ASSERT_EQ(parse({"--turbo", "--nvram", "my.nv"}, kept), 0);
  // Naming an NVRAM file wins over --turbo, which on its own switches the NVRAM off as the loop
  // below shows.
  EXPECT_FALSE(kept.no_nvram);

  for (const char* flag : {"--turbo", "--hidden"}) {
    run_options h;
    ASSERT_EQ(parse({flag}, h), 0);
    EXPECT_TRUE(h.no_nvram) << flag;
  }
  run_options s;
  ASSERT_EQ(parse({"--script", "a.txt"}, s), 0);
  EXPECT_TRUE(s.no_nvram);
}

TEST(CommandLine, ShotSortKeepsRunsOfKinds) {
  run_options o;
  ASSERT_EQ(parse({"--shot", "100", "a", "--shot", "p5", "b", "--shot", "50", "c"}, o), 0);
  // Shots are sorted by number only among neighbours of the same kind. Here the picture shot p5
  // parts the passes 100 and 50, so there are three runs of one and nothing moves.
  EXPECT_STREQ(o.shots[0].path, "a");
  EXPECT_STREQ(o.shots[1].path, "b");
  EXPECT_STREQ(o.shots[2].path, "c");

  run_options two;
  ASSERT_EQ(parse({"--shot", "100", "a", "--shot", "50", "c", "--shot", "70", "d"}, two), 0);
  // All three are passes and form one run: 100, 50, 70 become 50, 70, 100, and each path moves
  // with its number.
  EXPECT_STREQ(two.shots[0].path, "c");
  EXPECT_STREQ(two.shots[1].path, "d");
  EXPECT_STREQ(two.shots[2].path, "a");
}

TEST(CommandLine, ShotSize) {
  // A side of 16 is accepted, while 10 or 8 is too small. One bad side discards the whole size:
  // 8x600 gives 960 by 720, not 960 by 600.
  const struct {
    const char* text;
    int w, h;
  } cases[] = {
      {"100x10", 960, 720}, {"100x16", 100, 16}, {"8x600", 960, 720}, {"big", 960, 720}, {"1280x720", 1280, 720}};
  for (const auto& c : cases) {
    run_options o;
    // An unusable size is no error, unlike a bad value for --passes or --engine. The line still
    // parses and the default size stays.
    ASSERT_EQ(parse({"--shot-size", c.text}, o), 0);
    EXPECT_EQ(o.shot_width, c.w) << c.text;
    EXPECT_EQ(o.shot_height, c.h) << c.text;
  }
}

}  // namespace
