// A program for the child-process tests: it shows what it was given and does what it is told.
//   args A...   each argument on a line of its own, as LENGTH:TEXT
//   exit N      "out" on standard output, "err" on standard error, exit code N
//   sleep MS    waits, then exits with 0
//   env NAME    the variable's value, or "(unset)"
//   cwd         the name of the working folder
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  const char* command = argv[1];
  if (std::strcmp(command, "args") == 0) {
    for (int i = 2; i < argc; ++i) std::printf("%zu:%s\n", std::strlen(argv[i]), argv[i]);
    return 0;
  }
  if (std::strcmp(command, "exit") == 0 && argc == 3) {
    std::fputs("out\n", stdout);
    std::fflush(stdout);
    std::fputs("err\n", stderr);
    return std::atoi(argv[2]);
  }
  if (std::strcmp(command, "sleep") == 0 && argc == 3) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    return 0;
  }
  if (std::strcmp(command, "env") == 0 && argc == 3) {
    const char* value = std::getenv(argv[2]);
    std::printf("%s\n", value ? value : "(unset)");
    return 0;
  }
  if (std::strcmp(command, "cwd") == 0) {
    std::printf("%s\n", std::filesystem::current_path().filename().string().c_str());
    return 0;
  }
  return 101;
}
