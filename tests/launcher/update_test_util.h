// Helpers of the update tests: temporary folders, files, ZIP archives built with libzip and
// damaged on purpose, executables of a chosen size and release documents.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline std::filesystem::path update_temp_dir(const std::string& name) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") / "selector_update" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string read_whole_file(const std::filesystem::path& p);
void write_whole_file(const std::filesystem::path& p, const std::string& data);

// n bytes that differ from position to position (seed changes the pattern).
std::string executable_bytes(std::size_t n, unsigned seed);

struct zip_member {
  std::string name;
  std::string data;
  bool stored = false;  // kept uncompressed instead of deflated
};
// The bytes of a ZIP archive holding members in order (written through a scratch file in dir).
std::string make_zip(const std::filesystem::path& dir, const std::vector<zip_member>& members);
// Rewrites the uncompressed size of the first member in its local header and the central directory.
void set_first_member_size(std::string& zip, std::uint32_t size);
// Flips one byte of the first member's data (at offset into it).
void damage_first_member(std::string& zip, std::size_t offset);

struct test_asset {
  std::string name;
  std::string url;
  std::string digest_member;  // e.g. "\"digest\": \"sha256:...\"", or empty for none
};
// A release document shaped like GitHub's: tag_name, then assets with their members.
std::string release_document(const std::string& tag, const std::vector<test_asset>& assets);
