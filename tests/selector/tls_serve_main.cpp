// The tests' HTTPS server as a program of its own, for clients that cannot host it in-process
// (the Windows build's tests under Wine). Writes DIR/cert.pem (its self-signed certificate for
// localhost and 127.0.0.1), then DIR/port once it listens; keeps DIR/requests.txt up to date with
// the request heads received; ends when DIR/stop appears or after five minutes.
//   /doc      200 with a short body          /moved    302 to /doc on the same server
//   /missing  404                            /large    200 with 4000 bytes
//   /silent   reads the request, never answers
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tls_test_server.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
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
      std::ofstream(dir / "port.part") << server.port() << "\n";
      fs::rename(dir / "port.part", dir / "port");
      const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
      std::size_t written = 0;
      while (!fs::exists(dir / "stop") && std::chrono::steady_clock::now() < end) {
        const std::vector<std::string> heads = server.requests();
        if (heads.size() != written) {
          std::ofstream out(dir / "requests.txt", std::ios::binary);
          for (const std::string& h : heads) out << h << "\n";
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
