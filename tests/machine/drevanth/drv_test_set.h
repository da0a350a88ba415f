// A small synthetic sequel ROM set for machine tests: images filled with marker bytes, programs
// assembled from source text, written as a drv.zip with the identification table that finds it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct drv_test_set {
  std::vector<uint8_t> main = std::vector<uint8_t>(0x10000, 0);       // primary set, vector ROM
  std::vector<uint8_t> alternate = std::vector<uint8_t>(0x10000, 0);  // 0x6000-0x7FFF, 0xA000-0xFFFF
  std::vector<uint8_t> bank = std::vector<uint8_t>(0x8000, 0);        // four 8 KiB banks
  std::vector<uint8_t> sound = std::vector<uint8_t>(0x10000, 0);      // 0x4000-0x7FFF, 0xC000-0xFFFF
  std::vector<uint8_t> avgprom = std::vector<uint8_t>(0x100, 0);
  std::vector<uint8_t> mathbox = std::vector<uint8_t>(0x1000, 0);
};

// Markers: alternate low set 0xA1, alternate high set 0xA2, bank n 0xB0 + n, primary ROM 0x5A
// (where no code is), vector ROM 0x3C; the sound CPU idles at 0xC000 counting loops in the word at 0x2000 and has
// 0x11 at 0x4000 and 0x22 at 0xC010 as half markers.
drv_test_set marked_set();

// Assembles source (Motorola syntax) and copies every byte it sets into image (64 KiB).
// Returns the assembler's messages, empty on success.
std::string assemble_into(std::vector<uint8_t>& image, const std::string& source);

// The 14 rows with the CRCs of this set's members (names drv-test-*.bin).
std::string drv_table_text(const drv_test_set& set);

// Writes dir/drv.zip with the 14 members under other names than the table's.
void write_drv_zip(const std::filesystem::path& dir, const drv_test_set& set);

// A fresh folder for one test under CORVANE_TEST_TMP.
std::filesystem::path fresh_dir(const std::string& name);

// The vector generator state PROM of the demo board (built by corvane_demo_roms); empty when absent.
std::vector<uint8_t> demo_avgprom();
