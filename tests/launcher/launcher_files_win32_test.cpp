// The logo and theme recordings on Windows: hidden child runs of the stand-in started from a
// Windows path, their files found and read back, nothing started again once they exist.
#include <cstring>

#include "child_fixture.h"
#include "launcher/menu/game_entry.h"
#include "launcher/menu/page_open.h"
#include "launcher/theme/theme_music.h"

using namespace child_test;

namespace {

// The executable's path as the running launcher has it on Windows: drive, '/' separators.
std::string launcher_path(const fs::path& exe) {
  std::string path = fs::absolute(exe).string();
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

using LauncherFilesWin32 = ChildRun;

}  // namespace

TEST_F(LauncherFilesWin32, ALogoIsRecordedOnceAndReadBack) {
  const std::string exe_path = launcher_path(exe);
  const std::string vec = exe_path.substr(0, exe_path.rfind('/')) + "/logos/game2.vec";
  game_entry g;
  std::strcpy(g.title, "DREVANTH - 1985");
  g.exe_path = exe_path;
  g.vec_path = vec;
  g.game_name = "drv";
  g.logo_picture = 590;
  load_logo(g);
  const child_report r = report();
  ASSERT_TRUE(r.exists);
  EXPECT_EQ(std::vector<std::string>(r.args.begin() + 1, r.args.end()),
            (std::vector<std::string>{"--game", "drv", "--turbo", "--hidden", "--no-nvram", "--shot", "p590", vec}));
  EXPECT_EQ(g.stroke_count, 2);  // the stand-in's dump: two strokes of four lines
  EXPECT_FLOAT_EQ(g.half_width, 45.0f);

  fs::remove(report_path);
  game_entry again = g;
  load_logo(again);
  EXPECT_FALSE(report().exists);
  EXPECT_EQ(again.stroke_count, 2);
}

TEST_F(LauncherFilesWin32, TheThemeIsRecordedOnceAndTrimmed) {
  const std::string exe_path = launcher_path(exe);
  const std::string logos = exe_path.substr(0, exe_path.rfind('/')) + "/logos/";
  const std::string theme = prepare_music(exe_path.c_str());
  EXPECT_EQ(theme, logos + "theme.wav");
  const child_report r = report();
  ASSERT_TRUE(r.exists);
  EXPECT_EQ(std::vector<std::string>(r.args.begin() + 1, r.args.end()),
            (std::vector<std::string>{"--game", "corvane", "--turbo", "--hidden", "--no-nvram", "--script",
                                      logos + "theme.txt", "--wav", logos + "attract.wav", "--passes", "700"}));
  EXPECT_FALSE(fs::exists(logos + "theme.txt"));
  EXPECT_FALSE(fs::exists(logos + "attract.wav"));
  std::vector<int16_t> samples;
  ASSERT_TRUE(read_theme_wav(theme.c_str(), samples)) << log_text();
  EXPECT_EQ(samples.size(), 44100u * 5);  // 2 s of tone, the 0.5 s tail, 2.5 s of silence
  EXPECT_EQ(samples[0], 2000);

  fs::remove(report_path);
  EXPECT_EQ(prepare_music(exe_path.c_str()), theme);
  EXPECT_FALSE(report().exists);
}

TEST_F(LauncherFilesWin32, ThePageButtonHandsNoOtherAddressToTheShell) {
  for (const char* url : {"http://example.org/", "https://exa mple.org", "https://", "file:///C:/Windows/notepad.exe",
                          "C:\\Windows\\notepad.exe", "https://example.org/\tx", "ftp://example.org"}) {
    EXPECT_EQ(open_page(url), 1) << url;
    EXPECT_NE(log_text().find(std::string("not an https:// address without blanks: \"") + url + "\""),
              std::string::npos)
        << url << "\n"
        << log_text();
  }
  EXPECT_EQ(log_text().find("opening the project page"), std::string::npos) << log_text();
}
