// SHA-256 through CNG's hash provider (bcrypt.dll).
#include <windows.h>
// windows.h first: bcrypt.h uses its types.
#include <bcrypt.h>

#include "base/log.h"
#include "base/sha256.h"

namespace {

// One BCryptHash call would do on Windows 10, but Wine and older systems lack it: the classic
// open / create / hash / finish sequence works everywhere.
bool sha256_bytes(std::string_view data, unsigned char (&digest)[32]) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0) return false;
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) >= 0;
  // The length is a ULONG: large blocks go in pieces.
  constexpr std::size_t piece = 1u << 30;
  for (std::size_t done = 0; ok && done < data.size(); done += piece) {
    const std::size_t n = std::min(piece, data.size() - done);
    auto* bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(data.data() + done));
    ok = BCryptHashData(hash, bytes, static_cast<ULONG>(n), 0) >= 0;
  }
  if (ok) ok = BCryptFinishHash(hash, digest, sizeof digest, 0) >= 0;
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return ok;
}

}  // namespace

std::string sha256_hex(std::string_view data) {
  unsigned char digest[32];
  if (!sha256_bytes(data, digest)) {
    LOG_ERROR_F("update: SHA-256 could not be computed");
    return {};
  }
  return digest_hex(digest);
}
