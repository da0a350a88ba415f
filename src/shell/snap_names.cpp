// Snapshot names.
#include "shell/snap_names.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/log.h"

// Counts up from 1 and probes the disk for each name, so a gap left by a removed snapshot is
// filled first: with 0001 and 0003 present, the result is 0002. The name is not reserved, so the
// caller has to create the file before asking again.
bool next_snapshot_path(const char* folder, const char* base, char* out, size_t size) {
  namespace fs = std::filesystem;
  const fs::path dir_path = fs::path(folder) / "snap";
  const std::string dir_text = dir_path.generic_string();  // '/' on every system
  const char* dir = dir_text.c_str();
  std::error_code ec;
  fs::create_directories(dir_path, ec);
  if (ec || !fs::is_directory(dir_path, ec)) {
    LOG_ERROR_F("snapshot: cannot create the folder %s: %s", dir,
                ec ? ec.message().c_str() : "a file of that name is in the way");
    return false;
  }
  for (int n = 1; n <= max_snapshots; ++n) {
    const int length = std::snprintf(out, size, "%s/%s%04d.png", dir, base, n);
    // The length excludes the terminating zero, so one equal to size is already cut off: 20
    // characters need 21 bytes.
    if (length < 0 || static_cast<size_t>(length) >= size) {
      LOG_ERROR_F("snapshot: the path in %s is too long", dir);
      return false;
    }
    const bool taken = fs::exists(out, ec);
    if (ec) {
      LOG_ERROR_F("snapshot: cannot look into %s: %s", dir, ec.message().c_str());
      return false;
    }
    if (!taken) return true;
  }
  LOG_ERROR_F("snapshot: %s holds %d snapshots of %s already; move some away", dir, max_snapshots, base);
  return false;
}
