// The SDL device underneath the audio stream: which SDL drivers are tried, and a machine without
// a sound card keeps its console free of the ALSA library's complaints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/log.h"
#include "platform/mixer.h"
#include "support/file_text.h"

namespace {

using support::count_of;

std::filesystem::path log_path(const char* name) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") / "mixer";
  std::filesystem::create_directories(dir);
  return dir / name;
}

TEST(AudioDrivers, CardsListed) {
  const struct {
    const char* text;
    bool listed;
  } cases[] = {
      {"--- no soundcards ---\n", false},
      {"", false},
      {" 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n                      HDA Intel PCH at 0xf7f10000 irq 32\n",
       true},
      {"10 [USB            ]: USB-Audio - Headset\n", true},
  };
  for (const auto& c : cases) EXPECT_EQ(alsa_cards_listed(c.text), c.listed) << c.text;
}

TEST(AudioDrivers, WithoutACardAlsaIsNotTried) {
  const std::vector<std::string> sdl = {"pulseaudio", "alsa", "sndio", "pipewire", "dsp", "disk", "dummy"};
  EXPECT_EQ(audio_driver_order(sdl, true),
            (std::vector<std::string>{"pulseaudio", "alsa", "sndio", "pipewire", "dsp"}));
  EXPECT_EQ(audio_driver_order(sdl, false), (std::vector<std::string>{"pulseaudio", "pipewire", "dsp"}));
}

// The SDL device on this machine: on a machine without a sound card the console stays free of
// the ALSA library's complaints, and the stand-in device is said at WARN.
TEST(AudioDrivers, TheSdlDeviceWithoutACardKeepsTheConsoleQuiet) {
  std::ifstream cards("/proc/asound/cards");
  std::stringstream text;
  text << cards.rdbuf();
  if (alsa_cards_listed(text.str())) GTEST_SKIP() << "this machine has a sound card";
  if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && *d) GTEST_SKIP() << "SDL_AUDIODRIVER is set";
  mixer_use_device(nullptr);
  const auto path = log_path("sdl.log");
  log_open(path.string().c_str());
  testing::internal::CaptureStderr();
  const int opened = mixer_init();
  const bool playing = opened == 0 && stream_open(44100, 1) == 0;
  mixer_end();
  const std::string console = testing::internal::GetCapturedStderr();
  log_close();
  const std::string log = support::read_file(path);
  EXPECT_EQ(opened, 0) << log;
  EXPECT_TRUE(playing) << log;
  EXPECT_EQ(console.find("ALSA lib"), std::string::npos) << console;
  const size_t warned = log.find("SDL2 audio (dummy)") != std::string::npos ? 1u : 0u;
  EXPECT_EQ(count_of(log, "no audio device: running silent\n"), warned) << log;
}

}  // namespace
