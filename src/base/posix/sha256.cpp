// SHA-256 through OpenSSL's EVP digest.
#include "base/sha256.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "base/log.h"

std::string sha256_hex(std::string_view data) {
  // The smart pointer frees the context on both returns. The null test stands first in the chain
  // below, so no digest call gets a null context.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1 || length != 32) {
    LOG_ERROR_F("update: SHA-256 could not be computed");
    return {};
  }
  // digest_hex takes an array of exactly 32 bytes, while digest has room for EVP's largest.
  unsigned char first[32];
  std::copy(digest, digest + 32, first);
  return digest_hex(first);
}
