/*
 * Checks the settings file through its public calls: values are read with defaults, written singly
 * or as a batch, and the file is then compared byte for byte. Each test starts in a fresh folder
 * with the config path set but no file there, so a test that needs content writes it first.
 * Failures are provoked with folders placed where a file should go, or with a path too long to
 * resolve, and are then looked for in the log. The config path and the log are shared by the whole
 * program, which is why the fixture sets both anew for each test.
 */
#include "base/ini.h"

#include <vector>

#include "base/log.h"
#ifndef _WIN32  // counts through inotify
#include "support/rewrite_counter.h"
#endif
#include "support/test_util.h"

namespace {

class Ini : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fresh_dir(test_name());
    log_open((dir / "t.log").generic_string().c_str());
    file = dir / "corvane.ini";
    set_config_file(file.generic_string().c_str());
  }
  void TearDown() override { log_close(); }
  // The log is closed so that its lines can be read, and a second file takes what follows. Call it
  // once, after the last action to be checked: later lines go to t2.log, which it does not read.
  std::string log_text() {
    log_close();
    std::string t = read_file(dir / "t.log");
    log_open((dir / "t2.log").generic_string().c_str());
    return t;
  }
  std::filesystem::path dir, file;
};

// get_config_string hands over an array made with new[]; this copies it and frees it, so the tests
// can compare plain strings.
std::string get_string(const char* s, const char* k, const char* d) {
  char* v = get_config_string(s, k, d);
  std::string out = v;
  delete[] v;
  return out;
}

TEST_F(Ini, MissingFileGivesDefaultsAndWritesCreateIt) {
  EXPECT_EQ(read_config_int("main", "vsync", 7), 7);
  EXPECT_FLOAT_EQ(read_config_float("vector", "brightness", 1.6f), 1.6f);
  EXPECT_EQ(get_string("main", "rom_dir", "roms"), "roms");
  // The value equals the default used above and must still be stored: a write does not skip
  // defaults. Floats are written with six decimals, and linewidth later joins the existing
  // [vector] section although [main] was added in between.
  write_config_float("vector", "brightness", 1.6f);
  write_config_int("main", "vsync", 0);
  write_config_float("vector", "linewidth", 2.0f);
  EXPECT_EQ(read_file(file), "[vector]\nbrightness=1.600000\nlinewidth=2.000000\n\n[main]\nvsync=0\n");
}

// Section and key names match in any case, blanks around the value are dropped, and a rewrite
// keeps comments, blank lines, stray lines and the CRLF endings.
TEST_F(Ini, ProfileRulesOnAnEditedFile) {
  write_file(file,
             "; settings by hand\r\n[Main]\r\nROM_DIR = C:\\arcade \r\n\r\n# comment\r\n[vector]\r\n"
             "brightness=2.5\r\nstray line\r\n\r\n[input]\r\nautofire_hz=100\r\n");
  EXPECT_EQ(get_string("main", "rom_dir", "roms"), "C:\\arcade");
  EXPECT_FLOAT_EQ(read_config_float("VECTOR", "Brightness", 1.0f), 2.5f);
  EXPECT_EQ(read_config_int("input", "autofire_hz", 10), 100);

  write_config_value("main", "rom_dir", "C:\\arcade");  // in place, key name as written by us
  // It goes after the last key of the section, so it ends up between brightness and the stray
  // line, not after the stray line.
  write_config_int("vector", "gain", 3);                // new key at the end of its section
  write_config_float("input", "autofire_hz", 30.0f);    // in place
  write_config_int("sound", "volume", 100);             // new section at the end
  EXPECT_EQ(read_file(file),
            "; settings by hand\r\n[Main]\r\nrom_dir=C:\\arcade\r\n\r\n# comment\r\n[vector]\r\n"
            "brightness=2.5\r\ngain=3\r\nstray line\r\n\r\n[input]\r\nautofire_hz=30.000000\r\n\r\n"
            "[sound]\r\nvolume=100\r\n");
  // Counted from 1 with blanks and comments included, "stray line" is the eighth line of the text
  // above.
  EXPECT_NE(log_text().find("line 8 of"), std::string::npos);
}

TEST_F(Ini, SeveralKeysInOneRewriteAsSingleWritesWouldLeaveThem) {
  // The text ends in a blank line, so the new [input] section must follow it directly, without a
  // second blank line.
  const std::string edited =
      "; settings by hand\r\n[Main]\r\nVSync = 2\r\n\r\n# comment\r\n[vector]\r\nbrightness=2.5\r\n\r\n";
  const std::vector<config_value> values = {
      config_int("main", "vsync", 1),             // in place, whatever the case of the names
      config_int("main", "widescreen", 0),        // new key at the end of its section
      config_float("vector", "linewidth", 2.2f),  // new key, ahead of the blank line
      config_float("vector", "brightness", 1.6f),
      config_int("input", "autofire", 1),  // new section, then a key of it
      config_float("input", "autofire_hz", 10.0f),
      config_int("main", "vsync", 0),  // a key given twice: the last value stays
  };
  // The same keys one at a time, on a copy.
  write_file(file, edited);
  // The result of the single writes is the reference for the batch. vsync goes from 2 to 1 and
  // then to 0, on its original line.
  for (const config_value& v : values) write_config_value(v.section, v.key, v.text.c_str());
  const std::string single = read_file(file);
  EXPECT_EQ(single,
            "; settings by hand\r\n[Main]\r\nvsync=0\r\nwidescreen=0\r\n\r\n# comment\r\n[vector]\r\n"
            "brightness=1.600000\r\nlinewidth=2.200000\r\n\r\n[input]\r\nautofire=1\r\nautofire_hz=10.000000\r\n");

  // The single writes changed the file, so the batch needs the starting text again. This comes
  // before the counter is made, so that it is not counted as a rewrite.
  write_file(file, edited);
#ifndef _WIN32  // the count of rewrites needs inotify; elsewhere only the result is checked
  rewrite_counter rewrites(file);
  ASSERT_TRUE(rewrites.ok());
  write_config_values(values);
  EXPECT_EQ(rewrites.count(), 1);
  EXPECT_EQ(read_file(file), single);
  write_config_values({});
  EXPECT_EQ(rewrites.count(), 1);  // nothing to write: the file is left alone
#else
  write_config_values(values);
  EXPECT_EQ(read_file(file), single);
#endif
}

TEST_F(Ini, SeveralKeysFailEachWithItsOwnLine) {
  const std::vector<config_value> values = {config_int("main", "vsync", 1), config_float("vector", "gain", 3)};
  write_file(file, "[main]\nvsync=2\n");
  // A folder under the temporary file's name makes the one rewrite fail, yet each key of the batch
  // must get its own log line.
  std::filesystem::create_directory(dir / "corvane.ini.tmp");
  write_config_values(values);
  EXPECT_EQ(read_file(file), "[main]\nvsync=2\n");
  std::filesystem::remove(dir / "corvane.ini.tmp");
  // The 300-character path is refused and leaves no config file set, which is the second way to
  // fail.
  set_config_file(std::string(300, 'x').c_str());
  write_config_values(values);
  const std::string log = log_text();
  for (const char* line :
       {"write_config_value: Failed writing [main] vsync to", "write_config_value: Failed writing [vector] gain to",
        "No config file set; cannot write [main] vsync", "No config file set; cannot write [vector] gain"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

// The default is for a missing key or section only. A key that is present but empty gives "" or 0,
// and text that is no number gives 0. Digits are read up to the first character that does not fit:
// "-42x" gives -42 and "0x10" gives 0. 99999999999 is held at the largest int.
TEST_F(Ini, ValueForms) {
  write_file(file, "[a]\nempty=\nneg=-42x\nplus=+7\nquoted=\"a b\"\nnotnum=abc\nhex=0x10\nlong=99999999999\n");
  EXPECT_EQ(get_string("a", "empty", "d"), "");
  EXPECT_EQ(read_config_int("a", "empty", 5), 0);
  EXPECT_FLOAT_EQ(read_config_float("a", "empty", 5), 0);
  EXPECT_EQ(read_config_int("a", "neg", 0), -42);
  EXPECT_EQ(read_config_int("a", "plus", 0), 7);
  EXPECT_EQ(get_string("a", "quoted", ""), "a b");
  EXPECT_FLOAT_EQ(read_config_float("a", "notnum", 3), 0);
  EXPECT_EQ(read_config_int("a", "hex", 3), 0);
  EXPECT_EQ(read_config_int("a", "long", 3), 2147483647);
  EXPECT_EQ(read_config_int("a", "missing", 3), 3);
  EXPECT_EQ(read_config_int("nosection", "neg", 3), 3);
}

// 400 characters go in and 254 come back. Only the round trip is checked, so the test does not
// tell whether writing or reading cuts.
TEST_F(Ini, LongValuesAreCut) {
  write_config_value("a", "k", std::string(400, 'v').c_str());
  EXPECT_EQ(get_string("a", "k", ""), std::string(254, 'v'));
}

// A drive path, a network share and a leading slash are taken as they are on every system.
// Anything else is appended to the program's folder, so an empty value means that folder itself.
TEST_F(Ini, RomDirectoryRule) {
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {{"C:\\arcade", "C:\\arcade"},
               {"\\\\server\\roms", "\\\\server\\roms"},
               {"/opt/roms", "/opt/roms"},
               {"roms2", "/exe/roms2"},
               {"", "/exe/"}};
  for (const auto& c : cases) {
    char out[260];
    resolve_rom_dir(c.value, "/exe/", out, sizeof out);
    EXPECT_STREQ(out, c.expected) << c.value;
  }
}

TEST_F(Ini, NoFileSetOnlyLogs) {
  set_config_file(std::string(300, 'x').c_str());
  EXPECT_STREQ(config_file(), "");
  write_config_int("main", "vsync", 1);
  // The default 4 comes back, not 1: a write that failed is not remembered in memory either.
  EXPECT_EQ(read_config_int("main", "vsync", 4), 4);
  const std::string log = log_text();
  EXPECT_NE(log.find("set_config_file: could not resolve"), std::string::npos);
  EXPECT_NE(log.find("No config file set; cannot write [main] vsync"), std::string::npos);
}

TEST_F(Ini, FailedWritesKeepTheFile) {
  write_file(file, "[main]\nvsync=1\n");
  // A folder where the new file would be written makes the write fail, whoever runs the test.
  std::filesystem::create_directory(dir / "corvane.ini.tmp");
  write_config_int("main", "vsync", 2);
  EXPECT_EQ(read_file(file), "[main]\nvsync=1\n");
  EXPECT_EQ(read_config_int("main", "vsync", 0), 1);
  EXPECT_NE(log_text().find("Failed writing [main] vsync to"), std::string::npos);
}

// Reading falls back to the default as for a missing file, but writing must not: a new file
// holding just this key would cost the user all other settings.
TEST_F(Ini, UnreadableFileIsNeverReplaced) {
  // A folder where the file should be stands for a file that exists but cannot be read.
  std::filesystem::create_directory(dir / "blocked.ini");
  set_config_file((dir / "blocked.ini").generic_string().c_str());
  EXPECT_EQ(read_config_int("main", "vsync", 4), 4);
  write_config_int("main", "vsync", 2);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "blocked.ini"));
  EXPECT_NE(log_text().find("Failed writing [main] vsync"), std::string::npos);
}

}  // namespace
