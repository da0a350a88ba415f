// ZIP archive writer for the build's host tools (the demo ROM set packer): deflated members,
// one fixed time stamp, so that the same members always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct zip_write_member {
  std::string name;
  std::vector<uint8_t> data;
  uint32_t unix_mode = 0;  // when not 0, the permission bits (e.g. 0755) kept for Unix unpackers
};

// The archive of members in order, each deflated at level 9 (stored when that is no smaller).
// False, with error set, when a member or the archive is too large for a ZIP without ZIP64.
bool zip_build(const std::vector<zip_write_member>& members, std::vector<uint8_t>& archive, std::string& error);
