// The platform services that are the same on every platform: the settings in force, the clock
// and the NVRAM file.
#include <chrono>
#include <thread>

#include "shell/options.h"
#include "shell/platform.h"
#include "shell/settings.h"
#include "shell/shot_files.h"

const char* plat_rom_dir() { return g_settings.rom_dir; }
int plat_pokey_volume() { return g_settings.pokey_volume; }
int plat_speech_volume() { return g_settings.speech_volume; }
int plat_volume() { return g_settings.volume; }
uint8_t plat_dip_switch(int n) { return g_settings.dsw[n & 1]; }
bool plat_widescreen() { return g_settings.widescreen; }

double plat_clock_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void plat_sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int plat_nvram_read(uint8_t* buffer, size_t size) {
  return nvram_file_read(g_settings.nvram_path, g_options.no_nvram, buffer, size);
}

int plat_nvram_write(const uint8_t* data, size_t size) {
  return nvram_file_write(g_settings.nvram_path, g_options.no_nvram, data, size);
}
