// Log writer. Lines from several threads never interleave: each line is formatted first and
// then written and flushed whole under the lock. The log is a process-wide service: one record.
#include "base/log.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "base/os_files.h"

namespace {

struct log_state {
  // Held while the file is opened, closed or written. It lives as long as the process: a thread
  // may log while another closes the log (the launcher's update check at its end).
  std::mutex lock;
  std::FILE* file = nullptr;  // under the lock
  std::atomic<int> min_level{LOG_INFO};
  char title[64] = "Corvane";
  void (*message_box)(const char* caption, const char* text) = nullptr;
};

// The process's one log.
log_state g_log;

const char* level_label(int level) {
  static const char* const labels[] = {"DEBUG", "INFO ", "WARN ", "ERROR"};
  return labels[level];
}

const char* base_name(const char* file) {
  if (!file) return "?";
  const char* cut = std::strrchr(file, '\\');
  if (!cut) cut = std::strrchr(file, '/');
  return cut ? cut + 1 : file;
}

}  // namespace

int log_open(const char* path) {
  std::lock_guard<std::mutex> guard(g_log.lock);
  if (g_log.file) {
    std::fclose(g_log.file);
    g_log.file = nullptr;
  }
  if (path) g_log.file = std::fopen(path, "wb");
  return g_log.file ? 0 : -1;
}

void log_close() {
  std::lock_guard<std::mutex> guard(g_log.lock);
  if (g_log.file) std::fclose(g_log.file);
  g_log.file = nullptr;
}

void log_set_min_level(int level) { g_log.min_level = level; }

void log_set_title(const char* title) { std::snprintf(g_log.title, sizeof g_log.title, "%s", title ? title : ""); }

void log_set_message_box(void (*show)(const char* caption, const char* text)) { g_log.message_box = show; }

void plat_log(int level, const char* file, int line, const char* function, const char* format, ...) {
  if (level < g_log.min_level || level > LOG_ERROR) return;

  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format ? format : "", args);
  va_end(args);

  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const int millis =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  const std::tm local = local_time(seconds);

  std::lock_guard<std::mutex> guard(g_log.lock);
  if (g_log.file) {
    std::fprintf(g_log.file, "[%02d:%02d:%02d.%03d] [%s] %s:%d %s: %s\n", local.tm_hour, local.tm_min, local.tm_sec,
                 millis, level_label(level), base_name(file), line, function ? function : "?", message);
    std::fflush(g_log.file);
  }
}

void plat_log_console(const char* file, int line, const char* function, const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format ? format : "", args);
  va_end(args);
  plat_log(LOG_ERROR, file, line, function, "%s", message);
  std::fprintf(stderr, "%s: %s\n", g_log.title, message);
}

void msg_box(const char* caption, const char* text) {
  plat_log(LOG_ERROR, __FILE__, __LINE__, "msg_box", "%s: %s", caption, text);
  // A run started from a terminal or a script reads it there, box or none.
  std::fprintf(stderr, "%s: %s\n", caption, text);
  if (g_log.message_box) g_log.message_box(caption, text);
}
