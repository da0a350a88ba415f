// Pictures read with the tests' PNG reader, for builds without libpng.
#include "support/png_reader.h"
#include "zip_test_util.h"

bytes decode_png(const std::string& path, int& width, int& height) {
  const support::rgb_image image = support::read_png_rgb(path);
  width = int(image.width);
  height = int(image.height);
  return image.rgb;
}
