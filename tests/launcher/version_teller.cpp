// A stand-in for a downloaded executable in the started-version tests. Started with --version it
// acts as the environment says: TELLER_SAYS is printed as its line (nothing when unset),
// TELLER_EXIT is its exit code (0 when unset), TELLER_HANG=1 makes it wait for a minute first.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--version") != 0) return 2;
  const char* hang = std::getenv("TELLER_HANG");
  if (hang && std::strcmp(hang, "1") == 0) std::this_thread::sleep_for(std::chrono::seconds(60));
  if (const char* says = std::getenv("TELLER_SAYS")) std::printf("%s\n", says);
  std::fflush(stdout);
  const char* code = std::getenv("TELLER_EXIT");
  return code ? std::atoi(code) : 0;
}
