// .vec dumps, PNG files and the NVRAM file.
#include "shell/shot_files.h"

#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/os_files.h"
#include "base/png_writer.h"

// Writes picture dumps, PNG images and the NVRAM bytes through C stdio and reads the NVRAM back.
// The writers return 0 for success and 1 for a failure, whose reason goes to the console as well.
// They clear errno before opening, so the reason belongs to this attempt and not to an earlier
// call.
bool is_vec_name(const char* path) {
  const size_t n = std::strlen(path);
  return n > 4 && strcasecmp(path + n - 4, ".vec") == 0;
}

namespace {

// Shots are files the user named: one that cannot be written is said on the console too.
void report_shot_failure(const char* path, int error) {
  error = creation_error(path, error);
  LOG_ERROR_CONSOLE_F("shot: cannot write %s: %s", path, error ? std::strerror(error) : "?");
}

}  // namespace

int write_vec_dump(const char* path, const picture_ring& ring) {
  errno = 0;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) {
    report_shot_failure(path, errno);
    return 1;
  }
  bool ok = true;
  // With no closed picture yet, the loop is skipped and an empty file counts as a success.
  if (const picture_slot* s = ring_last_picture(ring)) {
    for (int i = 0; i < s->count && ok; ++i) {
      const picture_line& l = s->lines[i];
      // The mask drops everything above 24 bits, so the field keeps six digits: 0xFF12AB00 prints
      // as 12AB00.
      ok = std::fprintf(f, "%.2f %.2f %.2f %.2f %06X %d\n", l.x0, l.y0, l.x1, l.y1,
                        static_cast<unsigned>(l.colour & 0xFFFFFFu), static_cast<int>(l.intensity)) > 0;
    }
  }
  // The close comes first in the condition, so it happens even after a failed print; buffered
  // lines may also fail only here.
  if (std::fclose(f) != 0 || !ok) {
    report_shot_failure(path, errno);
    std::remove(path);
    return 1;
  }
  return 0;
}

int write_png_rgb(const char* path, const uint8_t* rgb, int width, int height) {
  std::vector<uint8_t> png;
  std::string why;
  if (!png_encode_rgb(rgb, width, height, 6, png, why)) {
    LOG_ERROR_CONSOLE_F("shot: cannot write %s: %s", path, why.c_str());
    return 1;
  }
  errno = 0;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) {
    report_shot_failure(path, errno);
    return 1;
  }
  const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // Kept before the close can overwrite it; a failing close replaces it with its own reason.
  int error = errno;
  errno = 0;
  const bool closed = std::fclose(f) == 0;
  if (written && closed) return 0;
  if (!closed) error = errno;
  report_shot_failure(path, error);
  return 1;
}

int nvram_file_read(const char* path, bool off, uint8_t* buffer, size_t size) {
  if (off) return 1;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    plat_log(LOG_INFO, __FILE__, __LINE__, "plat_nvram_read", "NOVRAM: no %s, a blank chip", path);
    return 1;
  }
  const size_t n = std::fread(buffer, 1, size, f);
  std::fclose(f);
  plat_log(LOG_INFO, __FILE__, __LINE__, "plat_nvram_read", "NOVRAM: read %s (%u bytes)", path,
           static_cast<unsigned>(n));
  // A short file gives 1 although its bytes are already in buffer; of a longer one only the first
  // size bytes are read, and that gives 0.
  return n == size ? 0 : 1;
}

int nvram_file_write(const char* path, bool off, const uint8_t* data, size_t size) {
  // Switched off, a write counts as done, while a read gives 1 because it has no bytes to offer.
  if (off) return 0;
  const std::string temp = std::string(path) + ".tmp";
  errno = 0;
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f != nullptr;
  if (f) {
    // The data must be flushed and synced before the rename below, or a power cut could leave the
    // new name on incomplete contents.
    ok = std::fwrite(data, 1, size, f) == size && std::fflush(f) == 0 && sync_file(f);
    ok = std::fclose(f) == 0 && ok;
  }
  if (ok) ok = replace_file(temp.c_str(), path);
  if (!ok) {
    const int error = errno;  // before the clean-up can change it
    if (f) std::remove(temp.c_str());
    plat_log_console(__FILE__, __LINE__, "plat_nvram_write", "NOVRAM: cannot write %s: %s", path,
                     error ? std::strerror(error) : "?");
    return 1;
  }
  plat_log(LOG_INFO, __FILE__, __LINE__, "plat_nvram_write", "NOVRAM: wrote %s", path);
  return 0;
}
