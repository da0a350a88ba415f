#include "shell/command_line.h"

#include <gtest/gtest.h>

// The line a Windows child's C runtime splits back into the arguments: quoting only where the
// splitter needs it, quotes escaped, backslashes doubled only before a quote.
TEST(WindowsCommandLine, QuotesWhatTheSplitterWouldBreak) {
  struct row {
    std::vector<std::string> arguments;
    std::string line;
  };
  const row rows[] = {
      {{}, R"("C:\games\Corvane.exe")"},
      {{"--game", "corvane"}, R"("C:\games\Corvane.exe" --game corvane)"},
      {{""}, R"("C:\games\Corvane.exe" "")"},
      {{"a", "", "b"}, R"("C:\games\Corvane.exe" a "" b)"},
      {{"with blank"}, R"("C:\games\Corvane.exe" "with blank")"},
      {{"tab\there", "line\nbreak"}, "\"C:\\games\\Corvane.exe\" \"tab\there\" \"line\nbreak\""},
      {{"say \"hi\""}, R"("C:\games\Corvane.exe" "say \"hi\"")"},
      {{"a\"b"}, R"("C:\games\Corvane.exe" "a\"b")"},
      // Backslashes without a quote after them stay as they are, quoted or not.
      {{R"(C:\a b\logos\game1.vec)"}, R"("C:\games\Corvane.exe" "C:\a b\logos\game1.vec")"},
      {{R"(C:\logos\)"}, R"("C:\games\Corvane.exe" C:\logos\)"},
      // Before the closing quote they are doubled; before an inner quote doubled plus one.
      {{R"(C:\a b\)"}, R"("C:\games\Corvane.exe" "C:\a b\\")"},
      {{R"(x\\ y\\)"}, R"("C:\games\Corvane.exe" "x\\ y\\\\")"},
      {{R"(a\"b c)"}, R"("C:\games\Corvane.exe" "a\\\"b c")"},
      {{R"(\\"")"}, R"("C:\games\Corvane.exe" "\\\\\"\"")"},
      {{R"(a\\"b)"}, R"("C:\games\Corvane.exe" "a\\\\\"b")"},
      {{R"(\\server\share x)"}, R"("C:\games\Corvane.exe" "\\server\share x")"},
  };
  for (const row& r : rows) EXPECT_EQ(windows_command_line(R"(C:\games\Corvane.exe)", r.arguments), r.line) << r.line;
}
