/*
 * Checks the shell's file helpers against real files in a fresh folder for each test: the .vec
 * name check, the dump of a picture ring and the reading and writing of the NVRAM file. The
 * helpers answer with status codes, so the tests also look at what is left on disk, in the
 * caller's buffer and in the log. The log is opened before the NVRAM calls and closed before its
 * text is read.
 */
#include "shell/shot_files.h"

#include <cstring>

#include "base/log.h"
#include "support/test_util.h"

namespace {

TEST(VecName, Extension) {
  EXPECT_TRUE(is_vec_name("a.VEC"));
  EXPECT_TRUE(is_vec_name("dir/logo.vec"));
  // A bare extension without a name before it does not count.
  EXPECT_FALSE(is_vec_name(".vec"));
  EXPECT_FALSE(is_vec_name("a.png"));
}

TEST(VecDump, EmptyBeforeFirstPicture) {
  const auto dir = fresh_dir(test_name());
  picture_ring ring;
  ASSERT_TRUE(ring_init(ring));
  // A ring without pictures still gives a file, of zero length, and counts as success.
  ASSERT_EQ(write_vec_dump((dir / "a.vec").generic_string().c_str(), ring), 0);
  EXPECT_EQ(read_file(dir / "a.vec"), "");
  EXPECT_EQ(write_vec_dump((dir / "no/such/a.vec").generic_string().c_str(), ring), 1);
  ring_free(ring);
}

TEST(Nvram, ShortFileThenFullWrite) {
  const auto dir = fresh_dir(test_name());
  log_open((dir / "t.log").generic_string().c_str());
  const auto file = (dir / "corvane.nv").generic_string();
  write_file(file, std::string(100, '\x5A'));
  uint8_t buffer[256];
  // The fill value shows which bytes the read leaves alone.
  std::memset(buffer, 0xEE, sizeof buffer);
  // A short file returns 1, yet its 100 bytes are delivered: bytes 0 to 99 change and byte 100
  // keeps the fill.
  EXPECT_EQ(nvram_file_read(file.c_str(), false, buffer, sizeof buffer), 1);
  EXPECT_EQ(buffer[99], 0x5A);
  EXPECT_EQ(buffer[100], 0xEE);
  uint8_t data[256];
  // Every byte value once, so a write that altered zeros or line ends would be noticed.
  for (int i = 0; i < 256; ++i) data[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(nvram_file_write(file.c_str(), false, data, sizeof data), 0);
  EXPECT_EQ(read_file(file), std::string(reinterpret_cast<char*>(data), 256));
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
  EXPECT_EQ(nvram_file_read(file.c_str(), false, buffer, sizeof buffer), 0);

  // Off: nothing read, nothing written, nothing logged.
  EXPECT_EQ(nvram_file_read((dir / "off.nv").generic_string().c_str(), true, buffer, sizeof buffer), 1);
  // Switched off, a write reports success while a read reports 1, as for a file that gave no full
  // image.
  EXPECT_EQ(nvram_file_write((dir / "off.nv").generic_string().c_str(), true, data, sizeof data), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "off.nv"));

  // A write that cannot happen leaves the saved file as it was.
  EXPECT_EQ(nvram_file_write((dir / "none/x.nv").generic_string().c_str(), false, data, sizeof data), 1);
  log_close();
  const std::string log = read_file(dir / "t.log");
  EXPECT_NE(log.find("plat_nvram_read: NOVRAM: read " + file + " (100 bytes)"), std::string::npos);
  EXPECT_NE(log.find("plat_nvram_write: NOVRAM: wrote " + file), std::string::npos);
  EXPECT_NE(log.find("plat_nvram_write: NOVRAM: cannot write"), std::string::npos);
  EXPECT_EQ(log.find("off.nv"), std::string::npos);
}

// An NVRAM file that cannot be written: ERROR with the path and the system's reason, in the log
// and on the console, whether its folder is missing or the path is a folder.
TEST(Nvram, WriteFailureIsLoggedAndSaidOnTheConsole) {
  const auto dir = fresh_dir(test_name());
  std::filesystem::create_directory(dir / "folder.nv");
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {{(dir / "none/x.nv").generic_string(), "No such file or directory"},
               {(dir / "folder.nv").generic_string(), "Is a directory"}};
  const uint8_t data[256] = {};
  for (const auto& c : cases) {
    log_open((dir / "t.log").generic_string().c_str());
    // Only the write runs under the capture, so the exact comparison below proves that the console
    // gets this one line and nothing else.
    testing::internal::CaptureStderr();
    EXPECT_EQ(nvram_file_write(c.path.c_str(), false, data, sizeof data), 1) << c.path;
    const std::string console = testing::internal::GetCapturedStderr();
    log_close();
    const std::string text = "NOVRAM: cannot write " + c.path + ": " + c.reason + "\n";
    const std::string log = read_file(dir / "t.log");
    EXPECT_NE(log.find("[ERROR] shot_files.cpp:"), std::string::npos) << log;
    EXPECT_NE(log.find("plat_nvram_write: " + text), std::string::npos) << log;
    EXPECT_EQ(console, "Corvane: " + text);
    // A failed write must neither replace the folder that has the file's name nor leave a
    // temporary file behind.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.nv"));
    EXPECT_FALSE(std::filesystem::exists(c.path + ".tmp"));
  }
}

}  // namespace
