// A stand-in for the game in child-run tests. Writes what it was started with (folder, arguments,
// open descriptors, blocked and ignored signals, one environment variable) to the file named by CHILD_REPORT, then acts
// on the game's options it understands:
//   --sleep MS          sleeps after reporting, then writes the report's name + ".done"
//                       (a child that takes its time or hangs)
//   --shot pN FILE      writes a small vector dump: two logo strokes and lines the launcher skips
//   --script S --wav W  writes a recording: a 2 s tone between quiet parts when S holds the theme
//                       script, silence otherwise; CHILD_RECORD=none|header|silent|huge writes
//                       no recording, the header alone, silence or a 3 GB one
#ifndef _WIN32
#include <dirent.h>
#endif
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* option(int argc, char** argv, const char* name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], name)) return argv[i + 1];
  return nullptr;
}

void report(int argc, char** argv) {
  const char* path = std::getenv("CHILD_REPORT");
  if (!path) return;
  std::FILE* f = std::fopen(path, "w");
  if (!f) return;
  char cwd[4096] = "?";
  if (!getcwd(cwd, sizeof cwd)) std::strcpy(cwd, "?");
  std::fprintf(f, "pid %d\ncwd %s\n", static_cast<int>(getpid()), cwd);
  for (int i = 0; i < argc; ++i) std::fprintf(f, "arg %s\n", argv[i]);
  const char* mark = std::getenv("CHILD_MARK");
  std::fprintf(f, "mark %s\n", mark ? mark : "(none)");
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      unsigned long long mask = 0;
      if (std::sscanf(line, "SigBlk: %llx", &mask) == 1) std::fprintf(f, "blocked %llx\n", mask);
      if (std::sscanf(line, "SigIgn: %llx", &mask) == 1) std::fprintf(f, "ignored %llx\n", mask);
    }
    std::fclose(status);
  }
#ifndef _WIN32  // Linux lists its descriptors under /proc
  if (DIR* d = opendir("/proc/self/fd")) {
    const int own = dirfd(d);
    while (const dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      const int fd = std::atoi(e->d_name);
      if (fd != own && fd != fileno(f)) std::fprintf(f, "fd %d\n", fd);
    }
    closedir(d);
  }
#endif
  std::fclose(f);
}

void write_dump(const char* path) {
  std::FILE* f = std::fopen(path, "w");
  if (!f) return;
  std::fputs("-10.00 -20.00 30.00 40.00 FF0000 200\n", f);  // kept
  std::fputs("0.00 0.00 1.00 1.00 0000FF 255\n", f);        // wrong colour
  std::fputs("5.00 250.00 6.00 100.00 FFFF00 255\n", f);    // above y 200
  std::fputs("50.00 -60.00 -40.00 10.00 FFFF00 100\n", f);  // kept
  std::fclose(f);
}

void write_recording(const char* path, size_t samples, bool theme) {
  std::vector<int16_t> s(samples, 0);  // 3.5 s: 0.5 s quiet, 2 s tone, 1 s quiet
  if (theme && samples >= 22050 + 88200)
    for (size_t i = 22050; i < 22050 + 88200; ++i) s[i] = (i / 50) % 2 ? 2000 : -2000;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return;
  char header[44] = {};  // the reader skips the header
  std::memcpy(header, "RIFF", 4);
  std::fwrite(header, 1, 44, f);
  std::fwrite(s.data(), 2, s.size(), f);
  std::fclose(f);
}

std::string whole_file(const char* path) {
  std::string text;
  if (std::FILE* f = std::fopen(path, "rb")) {
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  report(argc, argv);
  if (const char* ms = option(argc, argv, "--sleep")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(ms)));
    if (const char* path = std::getenv("CHILD_REPORT")) {
      if (std::FILE* f = std::fopen((std::string(path) + ".done").c_str(), "w")) std::fclose(f);
    }
  }
  for (int i = 1; i + 2 < argc; ++i)
    if (!std::strcmp(argv[i], "--shot") && argv[i + 1][0] == 'p') write_dump(argv[i + 2]);
  const char* script = option(argc, argv, "--script");
  const char* wav = option(argc, argv, "--wav");
  const char* record = std::getenv("CHILD_RECORD");
  const std::string kind = record ? record : "theme";
  if (script && wav && kind == "huge") {
    if (std::FILE* f = std::fopen(wav, "wb")) {
      if (ftruncate(fileno(f), off_t{3} << 30) != 0) std::fputs("short", f);  // sparse: nothing on disk
      std::fclose(f);
    }
  } else if (script && wav && kind != "none")
    write_recording(wav, kind == "header" ? 0 : 44100 * 7 / 2,
                    kind == "theme" && whole_file(script) == "20 poke 0x4B34 0x55\n");
  return 0;
}
