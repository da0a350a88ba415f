// The recompiled engine of the vector runner: every outside vector it was generated from, run
// through m6809-vectors, and the command line of the tool that writes its routines.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

#ifndef _WIN32  // starts the tool as a process; the cross build runs it as tests of its own
// The outside single-instruction vectors through generated code (control flow excluded): the
// files the engine was generated from (CORVANE_VECTOR_FILES).
TEST(VectorsThroughGeneratedCode, EveryNonControlFlowVectorPasses) {
  std::string files;
  for (std::string rest = RECOMPILED_VECTOR_FILES; !rest.empty();) {
    const size_t bar = rest.find('|');
    files += ' ';
    files += rest.substr(0, bar);
    rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
  }
  if (files.empty()) GTEST_SKIP() << "no vector file was present when the build was configured (CORVANE_VECTOR_FILES)";
  const std::string cmd = std::string(CORVANE_BINARY_DIR) + "/bin/m6809-vectors --engine recompiled" + files + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int status = pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 0) << out.substr(0, 4000);
  // The closing line is the same as the interpreter's; the skipped control-flow vectors are a note.
  EXPECT_NE(out.find(" passed, 0 failed\n"), std::string::npos) << out.substr(0, 4000);
  EXPECT_NE(out.find("control-flow vectors are not run through generated code"), std::string::npos);
  EXPECT_EQ(out.find("\n0 passed"), std::string::npos);
}

namespace fs = std::filesystem;

std::string text_of(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// m6809-vectors-gen's contract: the part count's limits, a file it cannot read, "none" for an
// empty table, and one routine per distinct vector.
TEST(VectorsGenTool, WritesTheTableOrSaysWhyNot) {
  const std::string tool = std::string(CORVANE_BINARY_DIR) + "/bin/m6809-vectors-gen";
  if (!fs::exists(tool)) GTEST_SKIP() << "this build has no generator, so no " << tool;
  const char* env = std::getenv("CORVANE_TEST_TMP");
  const fs::path dir = fs::path(env ? env : fs::temp_directory_path().string()) /
                       ("vectors_gen_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto run = [&](const std::string& args) {
    const int rc = std::system((tool + " " + args + " >" + (dir / "msg.txt").string() + " 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  const std::string out = (dir / "out").string();
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run("--vectors none"), 2);  // no --out
  EXPECT_EQ(run("--vectors none --out " + out + " --parts 0"), 2);
  EXPECT_EQ(run("--vectors none --out " + out + " --parts 65"), 2);
  EXPECT_NE(text_of(dir / "msg.txt").find("--parts must be 1-64"), std::string::npos);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(run("--vectors " + (dir / "absent.jsonl").string() + " --out " + out), 1);
  EXPECT_NE(text_of(dir / "msg.txt").find("absent.jsonl: cannot open"), std::string::npos) << text_of(dir / "msg.txt");
  EXPECT_FALSE(fs::exists(out));

  EXPECT_EQ(run("--vectors none --out " + out + " --parts 64"), 0) << text_of(dir / "msg.txt");
  EXPECT_TRUE(fs::exists(fs::path(out) / "vectors_63.cpp"));
  EXPECT_FALSE(fs::exists(fs::path(out) / "vectors_64.cpp"));
  EXPECT_NE(text_of(fs::path(out) / "vectors_table.cpp").find("vector_routine_count = 0;"), std::string::npos);

  // LDA #$80 twice at the same place and once elsewhere: two routines; a branch: none.
  const std::string lda =
      R"({"op":"86","bytes":"86 80","initial":{"pc":4096,"a":1,"b":2,"dp":0,"x":0,"y":0,"u":0,"s":0,"cc":0},)"
      R"("final":{"pc":4098,"a":128,"b":2,"dp":0,"x":0,"y":0,"u":0,"s":0,"cc":8},)"
      R"("mem":[[4096,134,134],[4097,128,128]],"cycles":2})";
  std::string moved = lda;
  for (std::string from : {"4096", "4097", "4098"}) {
    const std::string to = std::to_string(std::stoi(from) + 0x100);
    for (size_t at = moved.find(from); at != std::string::npos; at = moved.find(from, at)) moved.replace(at, 4, to);
  }
  const std::string bra =
      R"({"op":"20","bytes":"20 02","initial":{"pc":4096,"a":0,"b":0,"dp":0,"x":0,"y":0,"u":0,"s":0,"cc":0},)"
      R"("final":{"pc":4100,"a":0,"b":0,"dp":0,"x":0,"y":0,"u":0,"s":0,"cc":0},)"
      R"("mem":[[4096,32,32],[4097,2,2]],"cycles":3})";
  {
    std::ofstream f(dir / "four.jsonl", std::ios::binary);
    f << lda << "\n" << lda << "\n" << moved << "\n" << bra << "\n";
  }
  EXPECT_EQ(run("--vectors " + (dir / "four.jsonl").string() + " --out " + out + " --parts 1"), 0)
      << text_of(dir / "msg.txt");
  EXPECT_NE(text_of(fs::path(out) / "vectors_table.cpp").find("vector_routine_count = 2;"), std::string::npos)
      << text_of(fs::path(out) / "vectors_table.cpp");
  fs::remove_all(dir);
}
#endif

}  // namespace
