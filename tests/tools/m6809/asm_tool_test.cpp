// The assembler as a command-line tool: the image or a range of it, the listing and the
// dependency file, and nothing written on error.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

#ifndef _WIN32  // the tool as a process: native builds
// The commands below start the built program from here, so the tool has to be built before these
// tests run.
const std::string bin_dir = std::string(CORVANE_BINARY_DIR) + "/bin";

// The folder is shared and not emptied, so results of earlier runs may still be there. A test that
// checks whether a file appears must remove it first.
fs::path temp_dir() {
  const char* env = std::getenv("CORVANE_TEST_TMP");
  fs::path dir = fs::path(env ? env : fs::temp_directory_path().string()) / "m6809_tests";
  fs::create_directories(dir);
  return dir;
}

void write(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Runs a command; returns its exit status and captures stdout and stderr together.
int run(const std::string& cmd, std::string& output) {
  // The process id keeps parallel processes apart and the counter keeps calls within one process
  // apart, so no two running commands write to the same file.
  static int calls = 0;  // ctest may run the cases of this file in parallel processes
  fs::path out = temp_dir() / ("cmd_output_" + std::to_string(::getpid()) + "_" + std::to_string(++calls) + ".txt");
  int status = std::system((cmd + " > " + out.string() + " 2>&1").c_str());
  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  output = ss.str();
  in.close();
  fs::remove(out);
  // The value from std::system is a wait status, not the exit code, and has to be decoded before
  // it can be compared with 0, 1 or 2. An abnormal end gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AsmTool, WritesTheImageOrARangeAndNothingOnError) {
  fs::path dir = temp_dir();
  fs::path src = dir / "prog.asm";
  write(src, " ORG $6000\n FCB $12\n INCLUDE part.inc\n ORG $7FFF\n FCB $56\n");
  write(dir / "part.inc", " FCB $34\n");
  fs::path image = dir / "prog.bin";
  // Removed first, so that the file found afterwards must come from this run. With no output
  // option the tool writes the full 64 KB image beside the source, with the extension .bin.
  fs::remove(image);
  std::string out;
  ASSERT_EQ(run(bin_dir + "/m6809-asm " + src.string(), out), 0) << out;
  ASSERT_EQ(fs::file_size(image), 0x10000u);
  fs::path range = dir / "range.bin";
  fs::path listing = dir / "prog.lst";
  fs::path dep = dir / "range.d";
  ASSERT_EQ(run(bin_dir + "/m6809-asm -o " + range.string() + " -l " + listing.string() + " --depfile " + dep.string() +
                    " --range 0x6000-0x7FFF " + src.string(),
                out),
            0)
      << out;
  std::ifstream dep_in(dep);
  std::string dep_line;
  std::getline(dep_in, dep_line);
  // The dependency file holds one make rule: the output, then the source and the included file,
  // the latter with the source's folder in front.
  EXPECT_EQ(dep_line, range.string() + ": " + src.string() + " " + (dir / "part.inc").string());
  // Both ends of the range are included: $7FFF - $6000 + 1 = $2000 bytes. Offset 0 is address
  // $6000 and offset 0x1FFF is $7FFF.
  ASSERT_EQ(fs::file_size(range), 0x2000u);
  std::ifstream in(range, std::ios::binary);
  std::vector<char> bytes(0x2000);
  in.read(bytes.data(), 0x2000);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x12);
  // Address $6002 was set by no line and reads as $FF.
  EXPECT_EQ(static_cast<uint8_t>(bytes[2]), 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0x1FFF]), 0x56);
  std::ifstream lst(listing);
  std::stringstream ls;
  ls << lst.rdbuf();
  EXPECT_NE(ls.str().find("6000  12"), std::string::npos) << ls.str();
  EXPECT_NE(ls.str().find("6001  34"), std::string::npos) << ls.str();

  fs::path bad = dir / "bad.asm";
  fs::path bad_out = dir / "bad.bin";
  fs::remove(bad_out);
  write(bad, " NOP\n BRA far\n RMB 300\nfar NOP\n");
  EXPECT_EQ(run(bin_dir + "/m6809-asm -o " + bad_out.string() + " " + bad.string(), out), 1) << out;
  EXPECT_NE(out.find(bad.string() + ":2: "), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(bad_out));
  // A range that ends before it starts is a usage error with status 2, while a source that cannot
  // be read or assembled gives 1.
  EXPECT_EQ(run(bin_dir + "/m6809-asm --range 5-2 " + src.string(), out), 2) << out;
  EXPECT_EQ(run(bin_dir + "/m6809-asm " + (dir / "absent.asm").string(), out), 1) << out;
  EXPECT_NE(out.find("cannot read"), std::string::npos) << out;
  EXPECT_EQ(run(bin_dir + "/m6809-asm --help", out), 0);
  EXPECT_NE(out.find("--range"), std::string::npos);
}
#endif

}  // namespace
