// ZIP archives for tests that need one to read: written by libzip where the build has it (a
// writer independent of the program's reader), else by a small writer of the tests' own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

struct test_zip_member {
  std::string name;
  std::vector<uint8_t> data;
  bool stored = false;  // else deflated (an empty member too)
};

// The archive of these members, in order, with the comment; throws std::runtime_error when the
// writer fails.
std::vector<uint8_t> test_zip(const std::vector<test_zip_member>& members, const std::string& comment = "");

// The same written to path; false when it cannot be written.
bool write_test_zip(const std::filesystem::path& path, const std::vector<test_zip_member>& members);
bool write_test_zip_with_comment(const std::filesystem::path& path, const std::vector<test_zip_member>& members,
                                 const std::string& comment);

}  // namespace support
