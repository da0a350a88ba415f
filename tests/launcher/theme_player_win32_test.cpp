// Theme playback through the system's player: the files that are no theme stay silent with one
// warning each, and a theme plays (or, without a sound device, says so once).
#include <windows.h>
// windows.h first: mmsystem.h uses its types.
#include <mmsystem.h>

#include "child_fixture.h"
#include "launcher/theme/theme_music.h"

using namespace child_test;

namespace {

using support::count_of;

class ThemePlayerWin32 : public ChildRun {
 protected:
  void TearDown() override {
    music_stop();
    ChildRun::TearDown();
  }
};

}  // namespace

TEST_F(ThemePlayerWin32, FilesThatAreNoThemeStaySilentWithOneWarning) {
  std::vector<int16_t> stereo(8, 1000);
  ASSERT_TRUE(write_theme_wav((dir / "stereo.wav").string().c_str(), stereo));
  std::string bytes = read_file(dir / "stereo.wav");
  bytes[22] = 2;  // channels
  write_file(dir / "stereo.wav", bytes);
  write_file(dir / "text.wav", "not a wav file at all");
  write_file(dir / "empty.wav", read_file(dir / "stereo.wav").substr(0, 44));
  std::string empty = read_file(dir / "empty.wav");
  empty[22] = 1;
  empty[40] = empty[41] = empty[42] = empty[43] = 0;  // no samples
  write_file(dir / "empty.wav", empty);
  struct row {
    const char* file;
    const char* reason;
  };
  const row rows[] = {{"missing.wav", "cannot open it"},
                      {"text.wav", "not a RIFF WAVE file"},
                      {"stereo.wav", "not 16-bit mono 44,100 Hz PCM"},
                      {"empty.wav", "no samples"}};
  for (const row& r : rows) {
    const std::string before = log_text();
    music_start((dir / r.file).string().c_str());
    EXPECT_FALSE(music_playing()) << r.file;
    const std::string added = log_text().substr(before.size());
    EXPECT_EQ(count_of(added, "WARN"), 1u) << r.file << "\n" << added;
    EXPECT_NE(added.find(r.reason), std::string::npos) << r.file << "\n" << added;
  }
  music_start(nullptr);
  EXPECT_FALSE(music_playing());
}

TEST_F(ThemePlayerWin32, AThemePlaysUntilStoppedOrWarnsOnceWithoutADevice) {
  const std::string theme = (dir / "theme.wav").string();
  ASSERT_TRUE(write_theme_wav(theme.c_str(), std::vector<int16_t>(4410, 1000)));
  music_stop();  // stop without start
  const std::string before = log_text();
  music_start(theme.c_str());
  const std::string added = log_text().substr(before.size());
  if (waveOutGetNumDevs() == 0) {
    EXPECT_FALSE(music_playing());
    EXPECT_EQ(count_of(added, "WARN"), 1u) << added;
    EXPECT_NE(added.find("theme not played: no audio device"), std::string::npos) << added;
  } else {
    EXPECT_TRUE(music_playing()) << added;
    EXPECT_EQ(count_of(added, "WARN"), 0u) << added;
  }
  music_stop();
  EXPECT_FALSE(music_playing());
  // The file is not held open after the stop.
  EXPECT_TRUE(fs::remove(theme));
}
