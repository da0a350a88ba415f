// A small HTTPS server on 127.0.0.1 for the update tests: a self-signed certificate made at test
// time, canned answers per path, and a record of what the client sent.
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A self-signed certificate for IP 127.0.0.1 and DNS localhost, written as PEM to cert_file.
struct test_certificate {
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
  std::filesystem::path cert_file;
};
// False when OpenSSL refused any step; the certificate is freed with free_certificate.
bool make_certificate(const std::filesystem::path& cert_file, const char* common_name, test_certificate& out);
void free_certificate(test_certificate& c);

struct canned_answer {
  int status = 200;
  std::string body;
  std::string location;       // sent as a Location header when not empty
  bool never_answer = false;  // read the request, then stay silent until the client leaves
  std::size_t piece_bytes = 0;  // not 0: the body goes out in pieces of this size...
  int piece_ms = 0;             // ...with this pause before each
};

class tls_test_server {
 public:
  explicit tls_test_server(const test_certificate& certificate);
  ~tls_test_server();
  tls_test_server(const tls_test_server&) = delete;
  tls_test_server& operator=(const tls_test_server&) = delete;

  bool listening() const { return listen_fd_ >= 0; }
  int port() const { return port_; }
  std::string url(const std::string& path) const;  // "https://127.0.0.1:<port><path>"
  void answer(const std::string& path, canned_answer a);
  int connections() const { return connections_.load(); }
  int clients_gone() const { return gone_.load(); }  // silent answers the client walked away from
  std::vector<std::string> requests() const;  // request heads, in arrival order

 private:
  void accept_loop();
  void handle(int fd);

  SSL_CTX* ctx_ = nullptr;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> gone_{0};
  mutable std::mutex mutex_;
  std::map<std::string, canned_answer> answers_;
  std::vector<std::string> requests_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};
