// Verifying and unpacking the release archive in memory (our ZIP reader).
#include "launcher/update/update_archive.h"

#include <cstdint>
#include <new>
#include <vector>

#include "base/log.h"
#include "base/zip_reader.h"

namespace {

constexpr std::size_t max_name_chars = 511;

}  // namespace

bool is_executable_name(std::string_view name, release_system system) {
  return is_system_executable_name(name, system);
}

bool extract_executable(std::string_view archive, std::size_t max_bytes, std::string& exe) {
  exe.clear();
  zip_archive zip;
  std::string why;
  if (!zip_open_memory(archive.data(), archive.size(), zip, why)) {
    LOG_ERROR_F("update: the download is not a readable ZIP archive: %s", why.c_str());
    return false;
  }
  for (std::size_t i = 0; i < zip.entries.size(); ++i) {
    const std::string& name = zip.entries[i].name;
    if (name.size() > max_name_chars || !is_executable_name(name)) continue;
    std::vector<uint8_t> data;
    if (!zip_extract(zip, i, max_bytes, data, why)) {
      LOG_ERROR_F("update: %s", why.c_str());
      return false;
    }
    try {
      exe.assign(data.begin(), data.end());
    } catch (const std::bad_alloc&) {
      LOG_ERROR_F("update: no memory to extract %s", name.c_str());
      return false;
    }
    return true;
  }
  LOG_ERROR_F("update: the archive (%zu entries) holds no executable for %s", zip.entries.size(),
              release_system_word(this_release_system));
  return false;
}
