// Verifying and unpacking the release archive in memory (OpenSSL's EVP digest, libzip's reader).
#include "selector/update_archive.h"

#include <openssl/evp.h>
#include <strings.h>
#include <zip.h>

#include <memory>
#include <new>

#include "shell/log.h"

namespace {

// Checks and unpacks a downloaded release held wholly in memory. sha256_hex gives the digest text
// of a block of bytes, and extract_executable opens the same kind of block as a ZIP, picks the
// first entry whose name is_executable_name accepts and inflates it through read_member. Failures
// are logged where they occur and reach the caller as an empty string or false. This limit on
// entry names, in bytes, makes longer ones be passed over.
constexpr std::size_t max_name_chars = 511;

bool ends_with_nocase(std::string_view text, std::string_view end) {
  // The length test must come first: without it the subtraction would wrap for a text shorter than
  // the ending.
  return text.size() >= end.size() && strncasecmp(text.data() + text.size() - end.size(), end.data(), end.size()) == 0;
}

// Reads member index to its end (so libzip checks its CRC), refusing more than max_bytes.
bool read_member(zip_t* archive, zip_uint64_t index, const char* name, std::size_t max_bytes, std::string& out) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) != 0) {
    LOG_ERROR_F("update: cannot read the entry of %s: %s", name, zip_strerror(archive));
    return false;
  }
  // An early refusal from the declared size, before anything is inflated; the loop below still
  // counts the real bytes, since the declared size may be absent or wrong.
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > max_bytes) {
    LOG_ERROR_F("update: %s claims %llu bytes, more than the limit of %zu", name,
                static_cast<unsigned long long>(stat.size), max_bytes);
    return false;
  }
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (!file) {
    LOG_ERROR_F("update: cannot open %s in the archive: %s", name, zip_strerror(archive));
    return false;
  }
  out.clear();
  char chunk[64 * 1024];
  bool ok = true;
  for (;;) {
    const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      LOG_ERROR_F("update: reading %s failed: %s", name, zip_file_strerror(file));
      ok = false;
      break;
    }
    // out never exceeds max_bytes, so the subtraction cannot wrap. With a limit of 100000 and
    // 65536 bytes held, 34464 more are accepted and 34465 are refused before they are appended.
    if (static_cast<std::size_t>(n) > max_bytes - out.size()) {
      LOG_ERROR_F("update: %s inflates to more than the limit of %zu bytes", name, max_bytes);
      ok = false;
      break;
    }
    try {
      out.append(chunk, static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      LOG_ERROR_F("update: no memory to extract %s", name);
      ok = false;
      break;
    }
  }
  zip_fclose(file);
  if (ok && (stat.valid & ZIP_STAT_SIZE) && out.size() != stat.size) {
    LOG_ERROR_F("update: %s gave %zu bytes instead of %llu", name, out.size(),
                static_cast<unsigned long long>(stat.size));
    ok = false;
  }
  // A failed read leaves no partial data behind for the caller.
  if (!ok) out.clear();
  return ok;
}

}  // namespace

std::string sha256_hex(std::string_view data) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1 || length != 32) {
    LOG_ERROR_F("update: SHA-256 could not be computed");
    return {};
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string text(64, '0');
  for (unsigned int i = 0; i < 32; ++i) {
    // The high four bits come first: byte 0xa7 becomes 'a' then '7', so 32 bytes fill the 64
    // characters.
    text[2 * i] = hex[digest[i] >> 4];
    text[2 * i + 1] = hex[digest[i] & 15];
  }
  return text;
}

bool is_executable_name(std::string_view name) {
  // Only the end of the name is compared, ignoring case, so an entry inside a folder of the
  // archive matches too.
  return ends_with_nocase(name, "VantorrCorvaneArcadeRE") || ends_with_nocase(name, "VantorrCorvaneArcadeRE.exe") ||
         ends_with_nocase(name, "CorvaneTrilogy.exe");
}

bool extract_executable(std::string_view archive, std::size_t max_bytes, std::string& exe) {
  exe.clear();
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer, and it makes no copy, so archive must stay valid
  // until zip_discard.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!zip) {
    LOG_ERROR_F("update: the download is not a readable ZIP archive: %s", zip_error_strerror(&error));
    // A successful open takes over the source; after a failed one it still belongs to this
    // function. The message above is logged before zip_error_fini because the error owns its text.
    if (source) zip_source_free(source);
    zip_error_fini(&error);
    return false;
  }
  zip_error_fini(&error);
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  bool found = false, ok = false;
  for (zip_int64_t i = 0; i < count && !found; ++i) {
    const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
    if (!name) continue;
    const std::string_view view(name);
    if (view.size() > max_name_chars || !is_executable_name(view)) continue;
    // Set before the read, so a matching entry that fails to unpack ends the search and is not
    // also reported as an archive without an executable.
    found = true;
    ok = read_member(zip, static_cast<zip_uint64_t>(i), name, max_bytes, exe);
  }
  zip_discard(zip);  // also frees the source; the archive's memory stays the caller's
  if (!found) LOG_ERROR_F("update: the archive (%lld entries) holds no executable", static_cast<long long>(count));
  return found && ok;
}
