// Assembler robustness: many random and mutated sources. Any input must give either an image or
// errors with a file and a line, never a crash (run this under the sanitizers too).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "m6809/asm.h"

namespace {

// Starting material for the mutations: hand-picked lines, some valid and some deliberately broken,
// followed by the lines of the instruction program.
std::vector<std::string> corpus() {
  // clang-format off
  std::vector<std::string> lines = {
    "label  LDA #$12 ; comment", " ORG $FFF0", " FCB 1,2,\"ab\",'c", " FDB *,label", " FCC /text/",
    " RMB 10", " FILL $FF,300", " SETDP $48", " SETDP", "x EQU y+1", "y EQU 3", "v SET v+1",
    " INCLUDE \"other.inc\"", " INCLUDE other.inc", ".loc BRA .loc", " LBRA label", " END",
    " LDA [<<1,X]", " LDA [$FFFF]", " PSHS CC,A,B,DP,X,Y,U,PC", " TFR 15,CC", " LDD #((((1))))",
    " LDA #'", " LDA #-$8000000000", " LDA 1000000,X", " EXG A,", "* comment", ":", ";", " ORG -1",
  };
  // clang-format on
  const std::string path = std::string(CORVANE_SOURCE_DIR) + "/tests/tools/m6809/data/every_instruction.asm";
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Makes zero to three edits, so about a quarter of the lines come back unchanged. The position may
// equal the length, which is fine for an insertion at the end but has to be ruled out before
// erasing or replacing a character.
std::string mutate(std::string line, std::mt19937& rng) {
  static const std::string alphabet = " \t,;#$%'\"()[]<>+-*/&|^~.:@_0123456789ABCDEFXYUSPCabcxyz\x01\xff";
  int edits = static_cast<int>(rng() % 4);
  for (int e = 0; e < edits; ++e) {
    std::size_t at = line.empty() ? 0 : rng() % (line.size() + 1);
    switch (rng() % 4) {
      case 0: line.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
      case 1:
        if (at < line.size()) line.erase(at, 1);
        break;
      case 2:
        if (at < line.size()) line[at] = alphabet[rng() % alphabet.size()];
        break;
      // Inserts a run of up to 79 copies of one character, such as a long row of opening brackets.
      default: line.insert(at, std::string(rng() % 80, alphabet[rng() % alphabet.size()])); break;
    }
  }
  return line;
}

TEST(AssemblerFuzz, RandomAndMutatedSourcesNeverCrash) {
  // A new seed each run widens the coverage over time; it is printed so that a failing run can be
  // repeated with the same number.
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  const std::vector<std::string> lines = corpus();
  for (int iteration = 0; iteration < 3000; ++iteration) {
    std::string src;
    int count = 1 + static_cast<int>(rng() % 25);
    for (int i = 0; i < count; ++i) {
      // About one line in ten is raw bytes, which may include zeros and line breaks.
      if (rng() % 10 == 0) {
        std::string junk(rng() % 60, ' ');
        for (char& c : junk) c = static_cast<char>(rng());
        src += junk;
      } else {
        src += mutate(lines[rng() % lines.size()], rng);
      }
      src += (rng() % 20 == 0) ? "\r\n" : "\n";
    }
    // Now and then adds 500 nested brackets to drive the expression parser deep.
    if (rng() % 50 == 0) src += " LDA #" + std::string(500, '(') + "1" + std::string(500, ')') + "\n";
    m6809::asm_options opt;
    std::string included = mutate(lines[rng() % lines.size()], rng);
    // Every include gets the same mutated line, whatever its name, and about one read in four
    // reports failure. As that line may itself be an INCLUDE, nested includes can arise too.
    opt.read_file = [&](const std::string&, std::string& text) {
      text = included;
      return rng() % 4 != 0;
    };
    m6809::asm_result r = m6809::assemble_text("fuzz.asm", src, opt);
    // The image must span the whole 64 KB address space even when the source has errors.
    ASSERT_EQ(r.image.size(), 0x10000u);
    for (const auto& e : r.errors) {
      ASSERT_FALSE(e.message.empty()) << "seed " << seed;
      ASSERT_FALSE(e.file.empty()) << "seed " << seed;
    }
  }
}

}  // namespace
