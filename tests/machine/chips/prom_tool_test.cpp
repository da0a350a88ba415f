// corvane-proms command line: images on success; an error naming the line, a non-zero exit and no
// output file on failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

#include "display_list.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch_dir() {
  const char* env = std::getenv("CORVANE_TEST_TMP");
  fs::path dir = fs::path(env ? env : CORVANE_BINARY_DIR "/test-tmp") / "prom_tool";
  fs::create_directories(dir);
  return dir;
}

void write_text(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int run_tool(const std::string& args, const fs::path& err) {
  const std::string cmd =
      std::string("\"") + CORVANE_BINARY_DIR "/bin/corvane-proms\" " + args + " 2> \"" + err.string() + "\"";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(prom_tool, builds_images_and_fails_cleanly) {
  const fs::path dir = scratch_dir();
  const fs::path err = dir / "stderr.txt";

  // The state PROM source of the demo board gives the image the build made.
  const fs::path avg_out = dir / "avg.bin";
  fs::remove(avg_out);
  ASSERT_EQ(
      run_tool("avg -o \"" + avg_out.string() + "\" \"" + CORVANE_SOURCE_DIR "/demo/vgprom/state_prom.avg\"", err), 0)
      << read_text(err);
  EXPECT_EQ(read_binary(avg_out.string()), read_binary(CORVANE_AVGPROM_IMAGE));

  // Two mathbox sources fill one image.
  const fs::path a = dir / "a.mbx", b = dir / "b.mbx", mb_out = dir / "mb.bin";
  write_text(a, " org 0\n lda 1\n");
  write_text(b, " org 4\n sta hlt 2\n");
  fs::remove(mb_out);
  ASSERT_EQ(run_tool("mathbox -o \"" + mb_out.string() + "\" \"" + a.string() + "\" \"" + b.string() + "\"", err), 0)
      << read_text(err);
  const std::vector<uint8_t> image = read_binary(mb_out.string());
  ASSERT_EQ(image.size(), 4096u);
  EXPECT_EQ(image[0], 0x08);
  EXPECT_EQ(image[0x404], 0x06);

  // A bad source: message with file and line, exit 1, no output file (an old one is kept).
  write_text(b, " org 4\n sta hlt 2\n bogus 3\n");
  const fs::path bad_out = dir / "bad.bin";
  fs::remove(bad_out);
  EXPECT_EQ(run_tool("mathbox -o \"" + bad_out.string() + "\" \"" + a.string() + "\" \"" + b.string() + "\"", err), 1);
  EXPECT_EQ(read_text(err), b.string() + ":3: unknown mnemonic 'bogus'\n");
  EXPECT_FALSE(fs::exists(bad_out));
  EXPECT_EQ(run_tool("mathbox -o \"" + mb_out.string() + "\" \"" + b.string() + "\"", err), 1);
  EXPECT_EQ(read_binary(mb_out.string()), image);

  // Missing input and bad command lines.
  EXPECT_EQ(run_tool("avg -o \"" + bad_out.string() + "\" \"" + (dir / "missing.avg").string() + "\"", err), 1);
  EXPECT_EQ(read_text(err), (dir / "missing.avg").string() + ": cannot read\n");
  EXPECT_FALSE(fs::exists(bad_out));
  EXPECT_EQ(run_tool("avg \"" + a.string() + "\"", err), 2);
  EXPECT_EQ(run_tool("rom -o x \"" + a.string() + "\"", err), 2);
}

}  // namespace
