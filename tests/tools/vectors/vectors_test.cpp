// The vector runner: the outside single-instruction vectors through the interpreter, the
// reader's rejection of malformed input, and the command-line tool's contract.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vectors/vectors.h"
#include "vectors/vectors_interp.h"

namespace {

namespace fs = std::filesystem;

// Checks the vector code at two levels: library calls that parse, run and compare cases, and the
// m6809-vectors process, judged by its exit status and printed text. Many cases start from
// good_line, one correct LDA #$80 vector, and edit a single part of it to provoke a given failure.
// Input files go to one temporary folder shared by the cases, so each case needs its own file
// names.
const std::string vector_file = std::string(CORVANE_SHARED_DIR) + "/testdata/m6809/vectors.jsonl.gz";
const std::string bin_dir = std::string(CORVANE_BINARY_DIR) + "/bin";

// The folder may already exist, which create_directories accepts, and it is left in place because
// parallel cases may still be using it.
fs::path temp_dir() {
  const char* env = std::getenv("CORVANE_TEST_TMP");
  fs::path dir = fs::path(env ? env : fs::temp_directory_path().string()) / "vectors_tests";
  fs::create_directories(dir);
  return dir;
}

// Binary mode keeps each newline a single byte. The stream closes on return, so the text is on
// disk before a reader or the tool opens it.
void write(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

#ifndef _WIN32
// Runs a command; returns its exit status and captures stdout and stderr together.
int run(const std::string& cmd, std::string& output) {
  // The process id separates parallel processes and the counter separates calls within one, so no
  // two captures share a file.
  static int calls = 0;  // ctest may run the cases of this file in parallel processes
  fs::path out = temp_dir() / ("cmd_output_" + std::to_string(::getpid()) + "_" + std::to_string(++calls) + ".txt");
  int status = std::system((cmd + " > " + out.string() + " 2>&1").c_str());
  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  output = ss.str();
  in.close();
  fs::remove(out);
  // A command that did not exit normally gives -1, which matches none of the statuses the tests
  // expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

// The instruction sits at 4096 ($1000): bytes 134 and 128 are $86 $80, pc advances by 2, A becomes
// 128 and cc 8 is the N flag. Each mem entry is address, value before, value after.
const char* good_line =
    R"({"op":"86","bytes":"86 80","initial":{"pc":4096,"a":1,"b":2,"dp":0,"x":0,"y":0,"u":0,"s":0,"cc":0},)"
    R"("final":{"pc":4098,"a":128,"b":2,"dp":0,"x":0,"y":0,"u":0,"s":0,"cc":8},)"
    R"("mem":[[4096,134,134],[4097,128,128]],"cycles":2})";

TEST(Vectors, AllOutsideVectorsPassThroughTheInterpreter) {
  if (!fs::exists(vector_file)) GTEST_SKIP() << "no outside vectors at " << vector_file;
  std::vector<m6809::vector_case> cases;
  std::string error;
  ASSERT_TRUE(m6809::read_vector_file(vector_file, cases, error)) << error;
  // The exact count keeps a shortened vector file from passing unnoticed.
  ASSERT_EQ(cases.size(), 10480u);
  m6809::vector_totals t = m6809::run_vectors(cases, m6809::interpreter_vector_engine(), stdout, 20);
  std::printf("%d passed, %d failed\n", t.passed, t.failed);
  EXPECT_EQ(t.failed, 0);
  EXPECT_EQ(t.passed, 10480);
}

// The outcome is computed once; the expectation is then edited and compared again, so the two
// reported fields come from the edits alone. The checks by index rely on cc being listed before
// cycles.
TEST(Vectors, ACorrectCaseRunsAndAWrongExpectationIsReportedByField) {
  m6809::vector_case vc;
  std::string error;
  ASSERT_TRUE(m6809::parse_vector_line(good_line, vc, error)) << error;
  m6809::vector_outcome out;
  ASSERT_TRUE(m6809::interpreter_vector_engine().run(vc, out, error)) << error;
  EXPECT_TRUE(m6809::compare_vector(vc, out).empty());
  vc.final.cc = 0;  // LDA #$80 sets N: the comparison must notice
  vc.cycles = 3;
  auto bad = m6809::compare_vector(vc, out);
  // Has to be fatal, because bad[0] and bad[1] are read next.
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_EQ(bad[0].field, "cc");
  EXPECT_EQ(bad[1].field, "cycles");
}

TEST(Vectors, DaaIgnoresOnlyV) {
  // DAA with A=$0A: result $10; V is not compared for this opcode, the other bits are.
  std::string line =
      R"({"op":"19","bytes":"19","initial":{"pc":0,"a":10,"b":0,"dp":0,"x":0,"y":0,"u":0,"s":0,"cc":2},)"
      R"("final":{"pc":1,"a":16,"b":0,"dp":0,"x":0,"y":0,"u":0,"s":0,"cc":2},"mem":[[0,25,25]],"cycles":2})";
  m6809::vector_case vc;
  std::string error;
  ASSERT_TRUE(m6809::parse_vector_line(line, vc, error)) << error;
  m6809::vector_outcome out;
  ASSERT_TRUE(m6809::interpreter_vector_engine().run(vc, out, error));
  EXPECT_EQ(out.final.cc & 2, 0);  // this core clears V
  EXPECT_TRUE(m6809::compare_vector(vc, out).empty());
  // 3 is V plus C. V is ignored, so the wrong C bit alone must cause the mismatch.
  vc.final.cc = 3;
  EXPECT_FALSE(m6809::compare_vector(vc, out).empty());
}

// Each row pairs a broken line with a fragment of its expected message, so a line rejected for
// another reason also fails. The cut at 60 characters, for example, ends just after `"b":2,` and
// so leaves the parser waiting for a member name.
TEST(Vectors, MalformedLinesAreRejectedWithAReason) {
  struct {
    std::string line;
    const char* reason;
  } cases[] = {
      {"", "unexpected end"},
      {"[1,2]", "must be a JSON object"},
      {R"({"op":"86"})", "missing string \"bytes\""},
      {std::string(good_line).substr(0, 4), "unterminated"},
      {std::string(good_line).substr(0, 60), "expected a member name"},
      {std::string(good_line) + "x", "unexpected text"},
      {R"({"op":"ZZ","bytes":"86 80"})", "\"op\" must be"},
      {R"({"op":"86","bytes":"87 80"})", "starting with \"op\""},
      {std::string(good_line).replace(std::string(good_line).find("\"a\":1"), 5, "\"a\":300"), "\"a\" in \"initial\""},
      {std::string(good_line).replace(std::string(good_line).find("\"cycles\":2"), 10, "\"cycles\":-1"), "cycles"},
      {std::string(good_line).replace(std::string(good_line).find("[4096,134,134],"), 15, ""), "instruction bytes"},
      {std::string(good_line).replace(std::string(good_line).find("[4097,128,128]"), 14, "[4095,1]"),
       "[address, before, after]"},
  };
  for (const auto& c : cases) {
    // Fresh objects for each row keep an earlier message from satisfying the next check.
    m6809::vector_case vc;
    std::string error;
    EXPECT_FALSE(m6809::parse_vector_line(c.line, vc, error)) << c.line;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << " -> " << error;
  }
}

TEST(Vectors, FileErrorsNameFileAndLine) {
  fs::path p = temp_dir() / "bad.jsonl";
  write(p, std::string(good_line) + "\n{\"op\":\n");
  std::vector<m6809::vector_case> cases;
  std::string error;
  EXPECT_FALSE(m6809::read_vector_file(p.string(), cases, error));
  EXPECT_NE(error.find(p.string() + ":2: "), std::string::npos) << error;
  // Overwrites the same file with blank lines. The file reader reports that it holds no vectors,
  // although parse_vector_line rejects an empty string as malformed.
  write(p, "\n\n");
  EXPECT_FALSE(m6809::read_vector_file(p.string(), cases, error));
  EXPECT_NE(error.find("no vectors"), std::string::npos) << error;
  EXPECT_FALSE(m6809::read_vector_file((temp_dir() / "absent.jsonl").string(), cases, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

#ifndef _WIN32  // the tool as a process: native builds (the cross build runs it as tests of its own)
// Covers the tool's exit statuses: 0 when every vector passes, 1 when one fails, 2 for malformed
// input or an engine it cannot use.
TEST(VectorsTool, EndsWithTheSummaryLineAndRejectsBadInput) {
  fs::path good = temp_dir() / "good.jsonl";
  write(good, std::string(good_line) + "\n");
  std::string out;
  EXPECT_EQ(run(bin_dir + "/m6809-vectors --engine interp " + good.string(), out), 0) << out;
  // The leading newline in the pattern requires the summary to stand at the start of a line, with
  // other output before it.
  EXPECT_NE(out.find("\n1 passed, 0 failed\n"), std::string::npos) << out;

  fs::path wrong = temp_dir() / "wrong.jsonl";
  std::string line = good_line;
  // Only the final state holds `"a":128`, so the program still loads $80 while the expectation
  // becomes 127, printed as $7F.
  line.replace(line.find("\"a\":128"), 7, "\"a\":127");
  write(wrong, line + "\n");
  EXPECT_EQ(run(bin_dir + "/m6809-vectors --engine interp " + wrong.string(), out), 1) << out;
  EXPECT_NE(out.find("a: expected $7F, got $80"), std::string::npos) << out;
  EXPECT_NE(out.find("0 passed, 1 failed"), std::string::npos) << out;

  fs::path bad = temp_dir() / "malformed.jsonl";
  write(bad, "{\n");
  EXPECT_EQ(run(bin_dir + "/m6809-vectors --engine interp " + bad.string(), out), 2) << out;
  EXPECT_NE(out.find(bad.string() + ":1: "), std::string::npos) << out;

  // The recompiled engine may be absent from a build. Then status 2 is required; otherwise a
  // summary is enough, whatever its counts, since good_line need not have a generated routine.
  int status = run(bin_dir + "/m6809-vectors --engine recompiled " + good.string(), out);
  if (out.find("not built") != std::string::npos) EXPECT_EQ(status, 2) << out;
  else EXPECT_NE(out.find("passed,"), std::string::npos) << out;
  EXPECT_EQ(run(bin_dir + "/m6809-vectors --engine jit " + good.string(), out), 2) << out;
}
#endif

}  // namespace
