// Configuration file: Windows profile-string semantics over a plain INI text file. Section and
// key names compare without regard to case; a rewrite of an existing key changes its line in
// place, a new key goes to the end of its section, a new section to the end of the file.
// Nothing is cached: every read and write goes to the file at once.
#pragma once

#include <span>
#include <string>

// Resolves path to a full path (at most 259 characters) and stores it as the file to use.
void set_config_file(const char* path);
// The full path in use, or "" when none is set.
const char* config_file();

// Newly allocated 255-byte buffer with the value (at most 254 characters) or a copy of the
// default; the caller frees it with delete[]. Null only when allocation fails.
char* get_config_string(const char* section, const char* key, const char* default_value);
// Leading sign and decimal digits of the value; the default when the key is missing.
int read_config_int(const char* section, const char* key, int default_value);
// strtod of the value; text that is not a number gives 0; the default when the key is missing.
float read_config_float(const char* section, const char* key, float default_value);

void write_config_value(const char* section, const char* key, const char* text);
void write_config_int(const char* section, const char* key, int value);
void write_config_float(const char* section, const char* key, float value);

// Read a key and write it back as read, so a fresh file fills itself with every key. A flag is
// written back as 0/1; a text is cut to keep characters first.
int echo_config_int(const char* section, const char* key, int default_value);
bool echo_config_flag(const char* section, const char* key, int default_value);
std::string echo_config_string(const char* section, const char* key, const char* default_value, size_t keep);

// One key of a write that sets several keys at once; the text is formatted as the single-key
// writes format it.
struct config_value {
  const char* section;
  const char* key;
  std::string text;
};
config_value config_int(const char* section, const char* key, int value);      // "%d"
config_value config_float(const char* section, const char* key, float value);  // "%f"
// Sets the keys in order, each as write_config_value would, with one rewrite of the file. The
// failure lines are those of write_config_value, one per key.
void write_config_values(std::span<const config_value> values);

// The ROM directory rule: a value starting with '/' or '\', or whose second character is a
// colon, is used unchanged; anything else (the empty string too) is appended to exe_dir.
// Writes at most size bytes including the terminator.
void resolve_rom_dir(const char* value, const char* exe_dir, char* out, int size);
