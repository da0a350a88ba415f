// corvane-release-pack OUT.zip DIR: every regular file under DIR into OUT.zip, named
// "<DIR's name>/<path under DIR>", in byte order of those names, with one fixed time stamp and
// the permissions 0755 (files their owner may run) or 0644. Anything but regular files and
// folders (links, devices) stops it: a release holds only what was staged on purpose.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "base/zip_writer.h"

namespace fs = std::filesystem;

namespace {

// Packs a folder in three stages: it lists and sorts the files, reads them all into memory as
// archive members, then builds the archive and writes it out. Nothing is written until the
// listing, the reading and the building have succeeded. Problems found after the argument check go
// through fail, whose result main returns as exit status 1; a wrong argument count gives 2.
int fail(const std::string& message) {
  std::fprintf(stderr, "corvane-release-pack: %s\n", message.c_str());
  return 1;
}

bool read_all(const fs::path& path, std::vector<uint8_t>& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: corvane-release-pack OUT.zip DIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path dir = fs::path(argv[2]).lexically_normal();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return fail(dir.string() + " is not a folder");
  // A trailing slash leaves the normalised path without a file name, so the name comes from the
  // parent path: "stage/app/" gives "app", as "stage/app" does. "." and ".." are refused below
  // because they would become the top folder inside the archive.
  const std::string top = (dir.has_filename() ? dir.filename() : dir.parent_path().filename()).string();
  if (top.empty() || top == "." || top == "..") return fail("the folder needs a name of its own: " + dir.string());

  std::vector<std::pair<std::string, fs::path>> files;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // The status of the entry itself, not of what it points to, so a link is refused below even
    // when it leads to a regular file.
    const fs::file_status status = it->symlink_status();
    if (fs::is_directory(status)) continue;
    const std::string name = top + "/" + it->path().lexically_relative(dir).generic_string();
    if (!fs::is_regular_file(status)) return fail(name + " is not a regular file");
    files.emplace_back(name, it->path());
  }
  // A listing error ends the loop just as the last entry does; this test keeps a partial listing
  // from being packed.
  if (ec) return fail("cannot list " + dir.string() + ": " + ec.message());
  if (files.empty()) return fail(dir.string() + " holds no files");
  // Directory iteration has no fixed order, so sorting makes the member order depend on the names
  // alone.
  std::sort(files.begin(), files.end());

  std::vector<zip_write_member> members;
  for (const auto& [name, path] : files) {
    zip_write_member m;
    m.name = name;
    if (!read_all(path, m.data)) return fail("cannot read " + path.string());
    const fs::perms perms = fs::status(path, ec).permissions();
    m.unix_mode = (perms & fs::perms::owner_exec) != fs::perms::none ? 0755 : 0644;
    members.push_back(std::move(m));
  }
  std::vector<uint8_t> archive;
  std::string error;
  if (!zip_build(members, archive, error)) return fail(error);
  const fs::path partial = out.string() + ".part";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    if (!file.flush()) return fail("cannot write " + partial.string());
  }
  fs::rename(partial, out, ec);
  if (ec) return fail("cannot write " + out.string() + ": " + ec.message());
  std::printf("%s: %zu files, %zu bytes\n", out.string().c_str(), members.size(), archive.size());
  return 0;
}
