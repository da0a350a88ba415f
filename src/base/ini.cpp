// Configuration file reader and writer.
#include "base/ini.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "base/log.h"
#include "base/os_files.h"
#include "base/paths.h"

namespace {

char g_config_path[max_path + 1];

constexpr int value_buffer = 255;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (std::tolower(ca) != std::tolower(cb)) return false;
  }
  return true;
}

// One line of the file as read, without its line end.
struct ini_line {
  std::string text;
  enum kind_t { other, section, key } kind = other;
  std::string_view name() const {  // section or key name
    const std::string_view t = trim(text);
    if (kind == section) return trim(t.substr(1, t.find(']') - 1));
    return trim(t.substr(0, t.find('=')));
  }
  std::string_view value() const {
    const std::string_view t = trim(text);
    std::string_view v = trim(t.substr(t.find('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    return v;
  }
};

struct ini_file {
  std::vector<ini_line> lines;
  bool crlf = false;  // keep the line ends the file already uses
};

ini_line classify(std::string text) {
  ini_line line{std::move(text)};
  const std::string_view t = trim(line.text);
  if (t.empty() || t.front() == ';' || t.front() == '#') return line;
  if (t.front() == '[' && t.find(']') != std::string_view::npos) {
    line.kind = ini_line::section;
  } else if (t.find('=') != std::string_view::npos && t.front() != '=') {
    line.kind = ini_line::key;
  }
  return line;
}

// Lines that are neither blank, comment, section nor key are kept as they are and ignored;
// the first such file is reported once.
void report_stray_line(const char* path, size_t number) {
  static std::string reported;
  if (reported == path) return;
  reported = path;
  LOG_WARN_F("config: line %zu of %s is neither a [section] nor a key=value line; ignored", number, path);
}

// Reads the file; false when it does not exist or cannot be read.
bool load(const char* path, ini_file& file) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (first) file.crlf = !line.empty() && line.back() == '\r';
    first = false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    file.lines.push_back(classify(std::move(line)));
    const std::string_view t = trim(file.lines.back().text);
    if (file.lines.back().kind == ini_line::other && !t.empty() && t.front() != ';' && t.front() != '#')
      report_stray_line(path, file.lines.size());
  }
  return !in.bad();
}

// Index of the section header, or -1.
int find_section(const ini_file& f, std::string_view section) {
  for (size_t i = 0; i < f.lines.size(); ++i)
    if (f.lines[i].kind == ini_line::section && same_name(f.lines[i].name(), section)) return static_cast<int>(i);
  return -1;
}

// Index of the key's line inside the section starting at header, or -1.
int find_key(const ini_file& f, int header, std::string_view key) {
  for (size_t i = header + 1; i < f.lines.size(); ++i) {
    if (f.lines[i].kind == ini_line::section) break;
    if (f.lines[i].kind == ini_line::key && same_name(f.lines[i].name(), key)) return static_cast<int>(i);
  }
  return -1;
}

// The value of section/key, or false when the file, the section or the key is missing.
bool lookup(const char* section, const char* key, std::string& value) {
  if (!g_config_path[0]) return false;
  ini_file f;
  if (!load(g_config_path, f)) return false;
  const int header = find_section(f, section);
  if (header < 0) return false;
  const int at = find_key(f, header, key);
  if (at < 0) return false;
  value = std::string(f.lines[at].value());
  return true;
}

// Writes the whole file as a new file and renames it over the old one, so a failed write never
// leaves a truncated file behind. Returns 0 or the errno of the failure.
int save(const char* path, const ini_file& f) {
  std::string out;
  const char* end = f.crlf ? "\r\n" : "\n";
  for (const ini_line& l : f.lines) out += l.text + end;
  std::string temp = std::string(path) + ".tmp";
  std::FILE* fp = std::fopen(temp.c_str(), "wb");
  if (!fp) return errno ? errno : EIO;
  const bool written = std::fwrite(out.data(), 1, out.size(), fp) == out.size();
  const bool flushed = std::fflush(fp) == 0 && sync_file(fp);
  const int err = errno ? errno : EIO;
  if (std::fclose(fp) != 0 || !written || !flushed) {
    std::remove(temp.c_str());
    return err;
  }
  if (!replace_file(temp.c_str(), path)) {
    const int rename_err = errno;
    std::remove(temp.c_str());
    return rename_err;
  }
  return 0;
}

// Sets key=text in the section as the profile rules say: in place when the key exists, after
// the section's last key when it does not, in a new section at the end of the file.
void set_key(ini_file& f, const char* section, const char* key, const std::string& text) {
  std::string line = std::string(key) + "=" + text;
  int header = find_section(f, section);
  if (header < 0) {
    if (!f.lines.empty() && !trim(f.lines.back().text).empty()) f.lines.push_back(classify(""));
    std::string header_line(1, '[');
    header_line.append(section).push_back(']');
    f.lines.push_back(classify(std::move(header_line)));
    f.lines.push_back(classify(std::move(line)));
  } else if (const int at = find_key(f, header, key); at >= 0) {
    f.lines[at] = classify(std::move(line));
  } else {
    // After the section's last key (or its header), ahead of the blank lines and comments that
    // lead into the next section.
    size_t insert = header + 1;
    for (size_t i = header + 1; i < f.lines.size() && f.lines[i].kind != ini_line::section; ++i)
      if (f.lines[i].kind == ini_line::key) insert = i + 1;
    f.lines.insert(f.lines.begin() + static_cast<long>(insert), classify(std::move(line)));
  }
}

}  // namespace

void set_config_file(const char* path) {
  std::string full;
  if (is_full_path(path)) {
    full = path;
  } else if (path && path[0]) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) full = std::string(cwd) + "/" + path;
  }
  if (full.empty() || full.size() > static_cast<size_t>(max_path)) {
    LOG_ERROR_F("set_config_file: could not resolve '%s' to a full path", path ? path : "");
    g_config_path[0] = '\0';
    return;
  }
  std::strcpy(g_config_path, full.c_str());
  LOG_INFO_F("Config file set to %s", g_config_path);
}

const char* config_file() { return g_config_path; }

char* get_config_string(const char* section, const char* key, const char* default_value) {
  char* buffer = new (std::nothrow) char[value_buffer];
  if (!buffer) {
    LOG_ERROR_F("Out of memory in get_config_string");
    return nullptr;
  }
  std::string value;
  if (!lookup(section, key, value)) value = default_value ? default_value : "";
  std::snprintf(buffer, value_buffer, "%s", value.c_str());
  return buffer;
}

int read_config_int(const char* section, const char* key, int default_value) {
  std::string value;
  if (!lookup(section, key, value)) return default_value;
  // Leading sign and digits; anything else ends the number (an empty value reads as 0).
  const char* p = value.c_str();
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  long long n = 0;
  while (*p >= '0' && *p <= '9' && n <= INT_MAX) n = n * 10 + (*p++ - '0');
  if (n > INT_MAX) n = negative ? static_cast<long long>(INT_MAX) + 1 : INT_MAX;
  return static_cast<int>(negative ? -n : n);
}

float read_config_float(const char* section, const char* key, float default_value) {
  char fallback[64];
  std::snprintf(fallback, sizeof fallback, "%f", default_value);
  std::string value;
  if (!lookup(section, key, value)) value = fallback;
  value.resize(std::min<size_t>(value.size(), value_buffer - 1));
  return static_cast<float>(std::strtod(value.c_str(), nullptr));
}

void write_config_values(std::span<const config_value> values) {
  if (values.empty()) return;
  // Failures are reported under the name of the single-key write, once for every key lost.
  auto report_failure = [&](unsigned long err) {
    for (const config_value& v : values)
      plat_log(LOG_ERROR, __FILE__, __LINE__, "write_config_value", "Failed writing [%s] %s to %s (error %lu)",
               v.section, v.key, g_config_path, err);
  };
  if (!g_config_path[0]) {
    for (const config_value& v : values)
      plat_log(LOG_ERROR, __FILE__, __LINE__, "write_config_value", "No config file set; cannot write [%s] %s",
               v.section, v.key);
    return;
  }
  ini_file f;
  if (!load(g_config_path, f) && access(g_config_path, F_OK) == 0) {
    // The file is there but cannot be read: rewriting it would lose the user's settings.
    report_failure(static_cast<unsigned long>(errno ? errno : EIO));
    return;
  }
  for (const config_value& v : values) set_key(f, v.section, v.key, v.text);
  if (const int err = save(g_config_path, f)) report_failure(static_cast<unsigned long>(err));
}

void write_config_value(const char* section, const char* key, const char* text) {
  const config_value v{section, key, text ? text : ""};
  write_config_values({&v, 1});
}

void write_config_int(const char* section, const char* key, int value) {
  const config_value v = config_int(section, key, value);
  write_config_values({&v, 1});
}

void write_config_float(const char* section, const char* key, float value) {
  const config_value v = config_float(section, key, value);
  write_config_values({&v, 1});
}

config_value config_int(const char* section, const char* key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return {section, key, text};
}

config_value config_float(const char* section, const char* key, float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return {section, key, text};
}

void resolve_rom_dir(const char* value, const char* exe_dir, char* out, int size) {
  const bool absolute = value[0] == '/' || value[0] == '\\' || (value[0] && value[1] == ':');
  std::snprintf(out, size, "%s%s", absolute ? "" : exe_dir, value);
}

int echo_config_int(const char* section, const char* key, int default_value) {
  const int v = read_config_int(section, key, default_value);
  write_config_int(section, key, v);
  return v;
}

bool echo_config_flag(const char* section, const char* key, int default_value) {
  const bool on = read_config_int(section, key, default_value) != 0;
  write_config_int(section, key, on ? 1 : 0);
  return on;
}

std::string echo_config_string(const char* section, const char* key, const char* default_value, size_t keep) {
  char* value = get_config_string(section, key, default_value);
  std::string text = value ? value : default_value;
  delete[] value;
  if (text.size() > keep) text.resize(keep);
  write_config_value(section, key, text.c_str());
  return text;
}
