// Writing output files only where their text changed.
#include "output_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace recomp {

namespace {

// Compares a text with the file already in place and replaces that file only when they differ.
// write_output_files passes its files through this check one at a time and stops at the first
// failure, so files handled before it stay updated.
bool write_if_changed(const std::filesystem::path& path, const std::string& text, std::string& error) {
  {
    std::ifstream old(path, std::ios::binary);
    if (old) {
      std::ostringstream s;
      s << old.rdbuf();
      if (s.str() == text) return true;
    }
  }
  // The temporary file sits beside the target, so the rename stays within one folder; its stream
  // is closed at the end of the block, before the rename.
  const std::filesystem::path tmp = path.string() + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << text;
    if (!f.flush()) {
      error = tmp.string() + ": cannot write";
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    error = path.string() + ": cannot write: " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

bool write_output_files(const std::string& out_dir, const std::vector<output_file>& files, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);  // a folder that cannot be made fails at the first file
  for (const output_file& f : files)
    if (!write_if_changed(std::filesystem::path(out_dir) / f.name, f.text, error)) return false;
  return true;
}

}  // namespace recomp
