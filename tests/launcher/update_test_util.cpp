/*
 * Produces the archives, filler and release JSON that the tests serve, repeatable for equal
 * arguments. make_zip lets libzip write a scratch file and returns its bytes; the two editing
 * functions then change such a string in place, locating records by the first match of their
 * signature. Edits must precede the digest calculation if a test is to get past digest
 * verification. libzip failures and missing signatures are thrown as std::runtime_error.
 */
#include "update_test_util.h"

#include <zip.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include "support/file_text.h"

std::string read_whole_file(const std::filesystem::path& p) { return support::read_file(p); }

void write_whole_file(const std::filesystem::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << data;
}

std::string executable_bytes(std::size_t n, unsigned seed) {
  std::string data(n, '\0');
  std::uint32_t x = 0x9e3779b9u ^ seed;
  for (char& c : data) {
    x = x * 1664525u + 1013904223u;
    // Takes the top byte because the low bits of such a generator repeat after short periods.
    c = static_cast<char>(x >> 24);
  }
  return data;
}

std::string make_zip(const std::filesystem::path& dir, const std::vector<zip_member>& members) {
  const std::filesystem::path path = dir / "scratch.zip";
  std::filesystem::remove(path);
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw std::runtime_error("zip_open failed");
  for (const zip_member& m : members) {
    // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so members
    // must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(zip, m.data.data(), m.data.size(), 0);
    const zip_int64_t index = source ? zip_file_add(zip, m.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) throw std::runtime_error("zip_file_add failed");
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), m.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    // A fixed time stamp: the same members give the same bytes, so a digest computed from a second
    // build of an archive matches the first even across a clock tick.
    zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), 1514764800, 0);
  }
  if (zip_close(zip) != 0) throw std::runtime_error("zip_close failed");
  return read_whole_file(path);
}

namespace {

std::size_t find_signature(const std::string& zip, std::uint32_t signature) {
  char bytes[4];
  // Lowest byte first, as ZIP stores numbers: 0x04034b50 becomes 50 4b 03 04.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(signature >> (8 * i));
  const std::size_t at = zip.find(std::string(bytes, 4));
  if (at == std::string::npos) throw std::runtime_error("ZIP signature not found");
  return at;
}

void put32(std::string& zip, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>(value >> (8 * i));
}

unsigned get16(const std::string& zip, std::size_t at) {
  return static_cast<unsigned char>(zip[at]) | static_cast<unsigned char>(zip[at + 1]) << 8;
}

}  // namespace

void set_first_member_size(std::string& zip, std::uint32_t size) {
  put32(zip, find_signature(zip, 0x04034b50) + 22, size);
  put32(zip, find_signature(zip, 0x02014b50) + 24, size);
}

void damage_first_member(std::string& zip, std::size_t offset) {
  const std::size_t local = find_signature(zip, 0x04034b50);
  // The data follows the 30-byte fixed header, the name and the extra field: with a 22-character
  // name and no extra field it starts at local + 52.
  const std::size_t data = local + 30 + get16(zip, local + 26) + get16(zip, local + 28);
  // XOR with a non-zero value changes the byte whatever it was; offset must lie within the
  // member's data.
  zip[data + offset] ^= 0x5a;
}

std::string release_document(const std::string& tag, const std::vector<test_asset>& assets) {
  std::string doc = "{\n  \"url\": \"https://api.example/releases/1\",\n  \"tag_name\": \"" + tag +
                    "\",\n  \"name\": \"Release " + tag + "\",\n  \"assets\": [";
  for (std::size_t i = 0; i < assets.size(); ++i) {
    const test_asset& a = assets[i];
    doc += i ? ",\n    {" : "\n    {";
    doc += "\"name\": \"" + a.name + "\", \"uploader\": {\"login\": \"vantorr\", \"id\": 7}, ";
    if (!a.digest_member.empty()) doc += a.digest_member + ", ";
    doc += "\"size\": 1234, \"browser_download_url\": \"" + a.url + "\"}";
  }
  // Braces and escaped quotes inside a string would mislead a reader that merely counts them.
  doc += "\n  ],\n  \"body\": \"Notes with {braces} and \\\"quotes\\\".\"\n}\n";
  return doc;
}
