// corvane-proms: turns the readable PROM sources into binary images.
//   corvane-proms avg -o OUT SOURCE          256-byte vector generator state PROM
//   corvane-proms mathbox -o OUT SOURCE...   4096-byte mathbox microcode PROM set
// Errors are printed as "file:line: message"; on any error no output file is written.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "prom_source.h"

namespace {

int usage() {
  std::cerr << "usage: corvane-proms avg -o OUT SOURCE\n"
               "       corvane-proms mathbox -o OUT SOURCE...\n";
  return 2;
}

bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

// Writes through a temporary file so a failed run never leaves a partial image.
bool write_file(const std::string& path, const uint8_t* data, size_t size) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string kind = argv[1];
  std::string out;
  std::vector<std::string> inputs;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o" && i + 1 < argc) out = argv[++i];
    else if (!a.empty() && a[0] == '-') return usage();
    else inputs.push_back(a);
  }
  if (out.empty() || inputs.empty() || (kind != "avg" && kind != "mathbox") || (kind == "avg" && inputs.size() != 1))
    return usage();

  std::vector<prom_source> sources;
  for (const std::string& path : inputs) {
    prom_source s{path, {}};
    if (!read_file(path, s.text)) {
      std::cerr << path << ": cannot read\n";
      return 1;
    }
    sources.push_back(std::move(s));
  }

  std::string error;
  bool ok;
  if (kind == "avg") {
    std::array<uint8_t, 256> image;
    ok = assemble_state_prom(sources[0], image, error) == 0;
    if (ok && !write_file(out, image.data(), image.size())) error = out + ": cannot write";
  } else {
    std::array<uint8_t, 4096> image;
    ok = assemble_mathbox(sources, image, error) == 0;
    if (ok && !write_file(out, image.data(), image.size())) error = out + ": cannot write";
  }
  if (!error.empty()) {
    std::cerr << error << "\n";
    return 1;
  }
  return 0;
}
