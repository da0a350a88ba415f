/*
 * Finds the running executable's path and directory on first request and keeps each in its own
 * static buffer, so later calls return the same text without asking the system again. The setters
 * fill the same buffers and mark them as known, which makes their value win over the lookup.
 */
#include "base/paths.h"

#include <cstring>
#include <string>

#include "base/os_files.h"

namespace {

// Where the process's executable is, found once.
char g_exe_dir[max_path + 1];
bool g_known = false;
char g_exe_path[max_path + 1];
bool g_path_known = false;

}  // namespace

const char* exe_dir() {
  if (g_known) return g_exe_dir;
  // Set before the lookup, so a failed one is not repeated and the zero-initialized buffer stays
  // an empty string.
  g_known = true;
  char buffer[max_path + 2];
  if (running_exe_path(buffer, max_path + 1) == 0) return g_exe_dir;  // too long or unknown: relative to the cwd
  char* slash = std::strrchr(buffer, '/');
  if (!slash) return g_exe_dir;
  slash[1] = '\0';
  std::strcpy(g_exe_dir, buffer);
  return g_exe_dir;
}

void set_exe_dir(const char* dir) {
  std::string d = dir ? dir : "";
  if (!d.empty() && d.back() != '/') d += '/';
  // A directory that does not fit with its slash becomes empty instead of being cut to some other
  // folder's name.
  if (d.size() > static_cast<size_t>(max_path)) d.clear();
  std::strcpy(g_exe_dir, d.c_str());
  g_known = true;
}

const char* exe_path() {
  if (g_path_known) return g_exe_path;
  g_path_known = true;
  char buffer[max_path + 2];
  if (running_exe_path(buffer, max_path + 1) == 0) return g_exe_path;
  std::strcpy(g_exe_path, buffer);
  return g_exe_path;
}

void set_exe_path(const char* path) {
  const std::string p = path ? path : "";
  g_exe_path[0] = '\0';
  if (p.size() <= static_cast<size_t>(max_path)) std::strcpy(g_exe_path, p.c_str());
  g_path_known = true;
  // The slash stays in the directory part: "/opt/x/app" gives "/opt/x/", and a bare "app" gives
  // "".
  const size_t slash = p.rfind('/');
  set_exe_dir(slash == std::string::npos ? "" : p.substr(0, slash + 1).c_str());
}
