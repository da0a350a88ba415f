// Test archives written by libzip, a writer independent of the program's ZIP reader.
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/test_zip.h"

namespace support {

namespace fs = std::filesystem;

bool write_test_zip(const fs::path& path, const std::vector<test_zip_member>& members) {
  return write_test_zip_with_comment(path, members, "");
}

bool write_test_zip_with_comment(const fs::path& path, const std::vector<test_zip_member>& members,
                                 const std::string& comment) {
  int error = 0;
  // An archive already at path is thrown away rather than added to, and one that is absent is
  // created.
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z) return false;
  for (const test_zip_member& m : members) {
    // The final 0 leaves ownership of the bytes with the caller: libzip keeps only the pointer, so
    // members must stay alive and unchanged until zip_close.
    zip_source_t* src = zip_source_buffer(z, m.data.data(), m.data.size(), 0);
    // A null source becomes index -1, so it leaves through the same failure path as a refused add.
    const zip_int64_t index = src ? zip_file_add(z, m.name.c_str(), src, 0) : -1;
    if (index < 0 ||
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), m.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0)) {
      zip_discard(z);
      return false;
    }
  }
  if (!comment.empty() && zip_set_archive_comment(z, comment.data(), static_cast<zip_uint16_t>(comment.size())) != 0) {
    zip_discard(z);
    return false;
  }
  return zip_close(z) == 0;  // the members' buffers are read here
}

std::vector<uint8_t> test_zip(const std::vector<test_zip_member>& members, const std::string& comment) {
  // Tests run as parallel processes: each archive gets a folder of its own.
  static int made = 0;
  const char* base = std::getenv("CORVANE_TEST_TMP");
  // The process id keeps parallel tests apart and the counter separates calls within one process:
  // the third call in process 812 works in test_zip/812-3.
  const fs::path dir =
      fs::path(base ? base : "/tmp") / "test_zip" / (std::to_string(getpid()) + "-" + std::to_string(++made));
  // Process ids are reused, so a folder left by an earlier run may bear this name.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path path = dir / "made.zip";
  if (!write_test_zip_with_comment(path, members, comment))
    throw std::runtime_error("libzip could not write the archive");
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  fs::remove_all(dir);
  return archive;
}

}  // namespace support
