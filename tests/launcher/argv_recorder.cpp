// A stand-in for the game executable in launcher tests: appends its arguments, joined by '|', as
// one line to argv.txt beside itself, and the folder it was started in to cwd.txt.
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';
  std::string dir(self);
  dir.resize(dir.rfind('/') + 1);
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += '|';
    line += argv[i];
  }
  if (std::FILE* f = std::fopen((dir + "argv.txt").c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) {
    if (std::FILE* f = std::fopen((dir + "cwd.txt").c_str(), "w")) {
      std::fprintf(f, "%s\n", cwd);
      std::fclose(f);
    }
  }
  return 0;
}
