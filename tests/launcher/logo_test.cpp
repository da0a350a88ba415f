#include <cstring>

#include "child_fixture.h"
#include "launcher/menu/game_entry.h"

using namespace child_test;

namespace {

// The first letter of name picks the title: "corvane" gives CORVANE - 1983, and "drv" falls to
// DREVANTH - 1985. The tests look for these titles in the log, so a new name starting with c would
// get the first title too. Strokes and box keep their defaults.
game_entry entry(const fs::path& exe, const fs::path& vec, const char* name, int picture) {
  game_entry g;
  std::strcpy(g.title, name[0] == 'c' ? "CORVANE - 1983" : "DREVANTH - 1985");
  g.exe_path = exe.string();
  g.vec_path = vec.string();
  g.game_name = name;
  g.logo_picture = picture;
  return g;
}

}  // namespace

using Logo = ChildRun;

// The table mixes good and bad lines in one dump, so a rejected line must also leave its
// neighbours intact. The order of the kept rows matters, because strokes are checked by index
// below.
TEST_F(Logo, KeepsRedAndYellowStrokesAtOrBelowY200) {
  struct row {
    const char* line;
    bool kept;
  };
  const std::string long_tail(170, ' ');
  // The head is 16 characters and the padding 170, so the tail starts at offset 186. It would be a
  // valid stroke on its own, and a reader that took the rest of a long line for a new line would
  // count six strokes instead of five.
  const std::string over_long = "1 2 3 4 FF0000 9" + long_tail + "7 7 8 8 FFFF00 5";
  const std::string longest = "10 20 30 40 FFFF00 1" + std::string(159 - 20, ' ');  // 159 characters
  const row rows[] = {
      {"-10.00 -20.00 30.00 40.00 FF0000 200", true},
      {"1.5 2.5 3.5 4.5 FFFF00 7", true},
      {"0 0 1 1 0000FF 255", false},    // another colour
      {"0 0 1 1 FF0000FF 255", false},  // not exactly the colour
      {"0 0 1 1 FFFFFF 255", false},
      {"0 250 1 1 FF0000 255", false},    // y0 above 200
      {"0 0 1 200.5 FF0000 255", false},  // y1 above 200
      {"0 200 1 200 FFFF00 3", true},     // 200 itself is fine
      {"0 0 1 1 FF0000", false},          // five fields
      {"x 0 1 1 FF0000 1", false},
      {"", false},
      {over_long.c_str(), true},  // its head is a stroke, its tail must not be one
      {longest.c_str(), true},
  };
  std::string dump;
  int kept = 0;
  for (const row& r : rows) {
    dump += r.line;
    dump += '\n';
    // A true row adds 1, which gives 5 for this table.
    kept += r.kept;
  }
  const fs::path vec = dir / "game folder" / "logos" / "game1.vec";
  write_file(vec, dump);
  game_entry g = entry(exe, vec, "corvane", 580);
  read_logo(g);
  // These two stop the test on a mismatch, since strokes[0] to strokes[4] are read afterwards.
  ASSERT_EQ(g.stroke_count, kept);
  ASSERT_EQ(g.strokes.size(), static_cast<size_t>(kept));
  const logo_stroke& s = g.strokes[0];
  EXPECT_EQ(s.x0, -10.0f);
  EXPECT_EQ(s.y0, -20.0f);
  EXPECT_EQ(s.x1, 30.0f);
  EXPECT_EQ(s.y1, 40.0f);
  // The dump's six hex digits gain a full alpha byte on top: FF0000 becomes 0xFFFF0000.
  EXPECT_EQ(s.colour, 0xFFFF0000u);
  EXPECT_EQ(s.intensity, 200);
  EXPECT_EQ(g.strokes[1].colour, 0xFFFFFF00u);
  EXPECT_EQ(g.strokes[3].intensity, 9);  // the over-long line's head
  EXPECT_EQ(g.strokes[4].intensity, 1);
  // Bounding box over every kept end point: x -10..40, y -20..200.
  EXPECT_FLOAT_EQ(g.centre_x, 10.0f);
  // The kept x values end at 30, so the centre is (-10 + 30) / 2 = 10 and the half width (30 + 10)
  // / 2 = 20. In y, -20 and 200 give 90 and 110.
  EXPECT_FLOAT_EQ(g.half_width, 20.0f);
  EXPECT_FLOAT_EQ(g.centre_y, 90.0f);
  EXPECT_FLOAT_EQ(g.half_height, 110.0f);
  EXPECT_NE(log_text().find("CORVANE - 1983: 5 logo strokes"), std::string::npos) << log_text();
}

TEST_F(Logo, ManyStrokesGrowTheArray) {
  std::string dump;
  // Stroke i runs from (i, 0) to (i + 1, -5), so the box is 0..1000 by -5..0. That gives centre_x
  // 500 and half_height 2.5, and the last stroke's x0 shows that the order survives growth.
  for (int i = 0; i < 1000; ++i) dump += std::to_string(i) + " 0 " + std::to_string(i + 1) + " -5 FF0000 255\n";
  const fs::path vec = dir / "many.vec";
  write_file(vec, dump);
  game_entry g = entry(exe, vec, "drv", 590);
  read_logo(g);
  ASSERT_EQ(g.stroke_count, 1000);
  EXPECT_EQ(g.strokes[999].x0, 999.0f);
  EXPECT_FLOAT_EQ(g.centre_x, 500.0f);
  EXPECT_FLOAT_EQ(g.half_height, 2.5f);
}

TEST_F(Logo, NoUsableFileLeavesNoStrokes) {
  const fs::path empty = dir / "empty.vec", skipped = dir / "skipped.vec";
  write_file(empty, "");
  write_file(skipped, "0 0 1 1 0000FF 255\n0 250 1 1 FF0000 255\n");
  // An empty file, a file whose lines are all rejected and an absent file must end in the same
  // state: no strokes and a zero box.
  for (const fs::path& p : {empty, skipped, dir / "missing.vec"}) {
    game_entry g = entry(exe, p, "drv", 590);
    g.strokes.assign(3, logo_stroke{});  // a previous read's strokes go
    g.stroke_count = 3;
    g.half_width = 9;
    read_logo(g);
    EXPECT_EQ(g.stroke_count, 0) << p;
    EXPECT_TRUE(g.strokes.empty()) << p;
    EXPECT_EQ(g.half_width, 0.0f) << p;
  }
  const std::string log = log_text();
  // The log tells the cases apart: an absent file is named with its path, while a file that was
  // read but held nothing usable reports 0 strokes.
  EXPECT_NE(log.find("no logo for DREVANTH - 1985 (" + (dir / "missing.vec").string() + ")"), std::string::npos) << log;
  EXPECT_NE(log.find("DREVANTH - 1985: 0 logo strokes"), std::string::npos) << log;
}

TEST_F(Logo, AMissingDumpIsRecordedByAHiddenChildRun) {
  const fs::path vec = dir / "game folder" / "logos" / "game2.vec";
  game_entry g = entry(exe, vec, "drv", 590);
  load_logo(g);
  const child_report r = report();
  ASSERT_TRUE(r.exists);
  // The picture number 590 is passed as "p590", and the dump path comes last. That path has a
  // space in "game folder", yet must arrive as one argument; only the logged command line shows it
  // in quotes.
  EXPECT_EQ(r.args, (std::vector<std::string>{exe.string(), "--game", "drv", "--turbo", "--hidden", "--no-nvram",
                                              "--shot", "p590", vec.string()}));
  EXPECT_EQ(g.stroke_count, 2);  // the stand-in's dump: two strokes of four lines
  EXPECT_FLOAT_EQ(g.centre_x, 5.0f);
  EXPECT_FLOAT_EQ(g.half_width, 45.0f);
  EXPECT_NE(log_text().find("drawing the logo of DREVANTH - 1985: " + exe.string() +
                            " --game drv --turbo --hidden "
                            "--no-nvram --shot p590 \"" +
                            vec.string() + "\""),
            std::string::npos)
      << log_text();

  // With the dump present nothing is started.
  fs::remove(report_path);
  // A fresh entry makes the count of 2 proof that the dump was read again. The report was removed
  // first, so its absence shows that no child ran.
  game_entry again = entry(exe, vec, "drv", 590);
  load_logo(again);
  EXPECT_FALSE(report().exists);
  EXPECT_EQ(again.stroke_count, 2);
}

TEST_F(Logo, AChildThatWritesNothingLeavesNoLogo) {
  const fs::path vec = dir / "game folder" / "logos" / "game1.vec";
  // The executable does not exist, so the start fails. load_logo still goes on to the reading
  // step, which is why both messages are expected.
  game_entry g = entry(dir / "game folder" / "no such game", vec, "corvane", 580);
  load_logo(g);
  EXPECT_EQ(g.stroke_count, 0);
  const std::string log = log_text();
  EXPECT_NE(log.find("cannot start"), std::string::npos) << log;
  EXPECT_NE(log.find("no logo for CORVANE - 1983"), std::string::npos) << log;
}

// The real game records its own logo: red and yellow strokes in the attract mode's picture.
TEST_F(Logo, TheGameRecordsItsLogo) {
  const fs::path bin = fs::path(CORVANE_BINARY_DIR) / "bin";
  const fs::path game = dir / "game folder" / "corvane-headless";
  fs::copy_file(bin / "corvane-headless", game);
  // The ROM folder is linked beside the copied game, so the child runs from the test folder and
  // its dumps stay there.
  fs::create_directory_symlink(bin / "roms", dir / "game folder" / "roms");
  for (const char* name : {"corvane", "drv"}) {
    const fs::path vec = dir / "game folder" / "logos" / (std::string(name) + ".vec");
    game_entry g = entry(game, vec, name, name[0] == 'c' ? 580 : 590);
    load_logo(g);
    EXPECT_TRUE(fs::exists(vec)) << name;
    // Only lower bounds are checked, as the exact strokes depend on the picture the game draws.
    EXPECT_GT(g.stroke_count, 10) << name;
    EXPECT_GT(g.half_width, 10.0f) << name;
    EXPECT_GT(g.half_height, 10.0f) << name;
  }
}
