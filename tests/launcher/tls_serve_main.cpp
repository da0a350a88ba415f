// The tests' HTTPS server as a program of its own, for clients that cannot host it in-process
// (the Windows build's tests under Wine). Writes DIR/cert.pem (its self-signed certificate for
// localhost and 127.0.0.1), then DIR/port once it listens; keeps DIR/requests.txt up to date with
// the request heads received; ends when DIR/stop appears or after five minutes. With PROGRAM, the
// archive's executable is that program (filled up to 150,000 bytes), so that it runs and tells the
// version its environment gives it (version_teller).
//   /doc      200 with a short body          /moved    302 to /doc on the same server
//   /missing  404                            /large    200 with 4000 bytes
//   /silent   reads the request, never answers
//   /release  a release document: version 2.0.1, one ZIP asset (/archive.zip) with its SHA-256
//   /archive.zip  a ZIP with build/VANTORRCORVANEARCADERE.EXE, whose bytes go to DIR/new_exe.bin
//   /slow_release, /slow.zip  the same release, its archive sent in ten pieces 40 ms apart
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <openssl/evp.h>

#include "base/zip_writer.h"
#include "tls_test_server.h"
#include "update_test_util.h"

namespace fs = std::filesystem;

namespace {

std::string sha256_text(const std::vector<uint8_t>& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) (text += hex[digest[i] >> 4]) += hex[digest[i] & 15];
  return text;
}

// The release: an executable of 150,000 bytes (or more) in a sub-folder of the archive.
bool add_release(tls_test_server& server, const std::string& here, const fs::path& dir, const char* program) {
  std::string exe = program ? read_whole_file(program) : "";
  if (program && exe.empty()) return false;
  if (exe.size() < 150000) exe += executable_bytes(150000 - exe.size(), 5);
  std::vector<uint8_t> archive;
  std::string error;
  if (!zip_build({{"build/VANTORRCORVANEARCADERE.EXE", std::vector<uint8_t>(exe.begin(), exe.end())}}, archive, error))
    return false;
  write_whole_file(dir / "new_exe.bin", exe);
  const std::string bytes(archive.begin(), archive.end());
  server.answer("/archive.zip", {200, bytes, "", false});
  server.answer("/slow.zip", {200, bytes, "", false, bytes.size() / 10 + 1, 40});
  const std::string digest = "\"digest\": \"sha256:" + sha256_text(archive) + "\"";
  server.answer(
      "/release",
      {200, release_document("v2.0.1", {{"VantorrCorvaneArcadeRE-2.0.1-windows.zip", here + "/archive.zip", digest}}),
       "", false});
  server.answer(
      "/slow_release",
      {200, release_document("v2.0.1", {{"VantorrCorvaneArcadeRE-2.0.1-windows.zip", here + "/slow.zip", digest}}), "",
       false});
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s DIR [PROGRAM]\n", argv[0]);
    return 2;
  }
  const fs::path dir = argv[1];
  test_certificate certificate;
  if (!make_certificate(dir / "cert.pem", "localhost", certificate)) {
    std::fprintf(stderr, "no certificate\n");
    return 1;
  }
  int status = 1;
  {
    tls_test_server server(certificate);
    if (server.listening()) {
      const std::string here = "https://localhost:" + std::to_string(server.port());
      server.answer("/doc", {200, "the release document", "", false});
      server.answer("/moved", {302, "", here + "/doc", false});
      server.answer("/missing", {404, "not here", "", false});
      server.answer("/large", {200, std::string(4000, 'x'), "", false});
      server.answer("/silent", {200, "", "", true});
      if (!add_release(server, here, dir, argc == 3 ? argv[2] : nullptr)) {
        std::fprintf(stderr, "no release archive\n");
        return 1;
      }
      std::ofstream(dir / "port.part") << server.port() << "\n";
      fs::rename(dir / "port.part", dir / "port");
      const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
      std::size_t written = 0;
      while (!fs::exists(dir / "stop") && std::chrono::steady_clock::now() < end) {
        const std::vector<std::string> heads = server.requests();
        if (heads.size() != written) {
          {
            std::ofstream out(dir / "requests.part", std::ios::binary);
            for (const std::string& h : heads) out << h << "\n";
          }
          fs::rename(dir / "requests.part", dir / "requests.txt");  // never read half written
          written = heads.size();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      status = 0;
    }
  }
  free_certificate(certificate);
  return status;
}
