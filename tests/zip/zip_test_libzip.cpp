// Test archives and pictures through libzip and libpng, the independent references of the Linux build.
#include <png.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "zip_test_util.h"

namespace fs = std::filesystem;

// Libzip does the writing, so the bytes come from code other than the writer and reader under
// test. A failing step throws, which stops the test at its cause.
bytes test_archive(const std::vector<test_member>& members, const std::string& comment) {
  // Tests run as parallel processes: each archive gets a folder of its own.
  static int made = 0;
  const fs::path dir = fresh_dir("libzip-" + std::to_string(getpid()) + "-" + std::to_string(++made));
  const fs::path path = dir / "made.zip";
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z) throw std::runtime_error("zip_open failed");
  for (const test_member& m : members) {
    // The final 0 leaves the buffer with the caller. Libzip reads it only in zip_close, so
    // `members` must stay alive until then.
    zip_source_t* src = zip_source_buffer(z, m.data.data(), m.data.size(), 0);
    const zip_int64_t index = src ? zip_file_add(z, m.name.c_str(), src, 0) : -1;
    if (index < 0) throw std::runtime_error("zip_file_add failed");
    zip_set_file_compression(z, static_cast<zip_uint64_t>(index), m.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  if (!comment.empty() && zip_set_archive_comment(z, comment.data(), static_cast<zip_uint16_t>(comment.size())) != 0)
    throw std::runtime_error("zip_set_archive_comment failed");
  if (zip_close(z) != 0) throw std::runtime_error("zip_close failed");
  bytes archive;
  {
    // The archive exists on disk only after zip_close. The inner block closes the stream before
    // the folder is removed.
    std::ifstream in(path, std::ios::binary);
    archive.assign(std::istreambuf_iterator<char>(in), {});
  }
  fs::remove_all(dir);
  return archive;
}

bytes decode_png(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Must be set before PNG_IMAGE_SIZE, which depends on it: 10 by 4 pixels in RGB need 120 bytes.
  // Width and height are written only on success.
  image.format = PNG_FORMAT_RGB;
  bytes pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = int(image.width);
  height = int(image.height);
  return pixels;
}
