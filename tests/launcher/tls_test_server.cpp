/*
 * A small HTTPS server for tests, on the loopback address with a self-signed certificate. One
 * thread accepts connections and gives each its own handler thread, which reads one request head,
 * looks its path up among the canned answers, replies and closes. Answers and recorded requests
 * are shared between the test and the handlers under one mutex. The waits for a new connection, or
 * for a client that gets no answer, run in short slices, so that the destructor can end and join
 * the threads. The certificate must be made before the server is constructed.
 */
#include "tls_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>

namespace {

bool add_extension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is both issuer and subject, as it signs itself. The "hash" value needs the
  // subject to find the public key.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  // X509_add_ext stores a copy, so ours is freed whether or not it was added.
  X509_EXTENSION_free(ext);
  return ok;
}

// Waits until fd is readable or the server stops; false on stop or error.
bool wait_readable(int fd, const std::atomic<bool>& stop) {
  while (!stop.load()) {
    pollfd p{fd, POLLIN, 0};
    // Slices of 50 ms, so a stop is noticed soon. A closed connection also ends the wait with
    // true, and the caller's next read then reports it.
    const int r = poll(&p, 1, 50);
    if (r > 0) return true;
    if (r < 0) return false;
  }
  return false;
}

}  // namespace

bool make_certificate(const std::filesystem::path& cert_file, const char* common_name, test_certificate& out) {
  // Each certificate gets its own number, because two from the same issuer name with equal serials
  // could be taken for one another.
  static std::atomic<long> serial{1};
  out.cert_file = cert_file;
  out.key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  out.cert = X509_new();
  // From here on a false return can leave a key or certificate in out; free_certificate releases
  // either, and null is fine for it.
  if (!out.key || !out.cert) return false;
  X509* x = out.cert;
  // The field counts from zero: 2 means version 3, the one that allows extensions.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
  // Valid from an hour ago, so a clock slightly behind ours does not reject it.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
  X509_set_pubkey(x, out.key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  X509_set_issuer_name(x, name);
  // Comes after the public key is set, as the key identifier is a hash of it.
  if (!add_extension(x, NID_basic_constraints, "critical,CA:TRUE") ||
      !add_extension(x, NID_key_usage, "critical,digitalSignature,keyCertSign") ||
      !add_extension(x, NID_subject_key_identifier, "hash") ||
      !add_extension(x, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"))
    return false;
  // Signed last: the signature covers the fields set above, and a later change would make it
  // invalid.
  if (X509_sign(x, out.key, EVP_sha256()) <= 0) return false;
  FILE* f = std::fopen(cert_file.c_str(), "wb");
  if (!f) return false;
  const bool written = PEM_write_X509(f, x) == 1;
  // The file is closed even after a failed write, and the close counts too, because buffered bytes
  // may reach the disk only then.
  return std::fclose(f) == 0 && written;
}

void free_certificate(test_certificate& c) {
  X509_free(c.cert);
  EVP_PKEY_free(c.key);
  // Cleared so that a second call does nothing.
  c.cert = nullptr;
  c.key = nullptr;
}

tls_test_server::tls_test_server(const test_certificate& certificate) {
  std::signal(SIGPIPE, SIG_IGN);  // a client that leaves mid-answer must not end the test process
  ctx_ = SSL_CTX_new(TLS_server_method());
  if (!ctx_ || SSL_CTX_use_certificate(ctx_, certificate.cert) != 1 ||
      SSL_CTX_use_PrivateKey(ctx_, certificate.key) != 1)
    return;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one, which getsockname reads back below, so servers
  // running side by side do not collide.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return;
  }
  listen_fd_ = fd;
  port_ = ntohs(address.sin_port);
  // Started last, because the thread reads listen_fd_ at once. The early returns above start no
  // thread, and the destructor copes with that.
  acceptor_ = std::thread([this] { accept_loop(); });
}

tls_test_server::~tls_test_server() {
  stop_ = true;
  // The acceptor ends first: after that no handler is added and workers_ can be walked without a
  // lock. The socket and the context go last, since the threads use them.
  if (acceptor_.joinable()) acceptor_.join();
  for (std::thread& t : workers_) t.join();
  if (listen_fd_ >= 0) close(listen_fd_);
  SSL_CTX_free(ctx_);
}

std::string tls_test_server::url(const std::string& path) const {
  // The address form matches the IP entry in the certificate, so host name checks pass.
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void tls_test_server::answer(const std::string& path, canned_answer a) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(a);
}

std::vector<std::string> tls_test_server::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void tls_test_server::accept_loop() {
  while (wait_readable(listen_fd_, stop_)) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    // A client may have left between the wait and the accept; the next one is awaited.
    if (fd < 0) continue;
    ++connections_;
    workers_.emplace_back([this, fd] { handle(fd); });  // only this thread touches workers_ until stop
  }
}

void tls_test_server::handle(int fd) {
  timeval limit{5, 0};  // a client that stalls cannot hold the test
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  SSL* ssl = SSL_new(ctx_);
  SSL_set_fd(ssl, fd);
  std::string head;
  if (SSL_accept(ssl) == 1) {
    char buffer[4096];
    // Reads up to the blank line that ends the head, at most about 64 KB; a request body is not
    // waited for.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      const int n = SSL_read(ssl, buffer, sizeof buffer);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
  }
  const std::size_t path_start = head.find(' ');
  // In "GET /doc HTTP/1.1" the spaces are at 3 and 8, so the path is the 4 characters from 4.
  // After a failed handshake head is empty, neither space is found and nothing is answered or
  // recorded.
  const std::size_t path_end = path_start == std::string::npos ? path_start : head.find(' ', path_start + 1);
  if (path_end != std::string::npos) {
    const std::string path = head.substr(path_start + 1, path_end - path_start - 1);
    canned_answer a;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(head);
      const auto found = answers_.find(path);
      if (found != answers_.end()) {
        // Copied, so the lock is not held during a slow answer and the test may replace the entry
        // meanwhile.
        a = found->second;
      } else {
        a.status = 404;
        a.body = "not here";
      }
    }
    if (a.never_answer) {
      // Silent until the client gives up (the socket reads end) or the server stops.
      char sink[256];
      // Reads the raw socket past TLS, since the bytes are thrown away; 0 means that the client
      // closed.
      while (wait_readable(fd, stop_) && recv(fd, sink, sizeof sink, 0) > 0) {}
      // A wait ended by our own stop is not counted as a client that left.
      if (!stop_) ++gone_;
    } else {
      std::string reply = "HTTP/1.1 " + std::to_string(a.status) +
                          " Canned\r\nContent-Length: " + std::to_string(a.body.size()) + "\r\nConnection: close\r\n";
      if (!a.location.empty()) reply += "Location: " + a.location + "\r\n";
      reply += "\r\n";
      const std::size_t head_bytes = reply.size();
      reply += a.body;
      std::size_t done = 0;
      while (done < reply.size() && !stop_) {
        // At most 1 MiB at a time: the length fits an int, and a stop is noticed between pieces.
        std::size_t piece = std::min<std::size_t>(reply.size() - done, 1 << 20);
        if (a.piece_bytes > 0 && done >= head_bytes) {
          // Pauses before each piece of the body, the first included: 4000 bytes in pieces of 1000
          // take four pauses.
          std::this_thread::sleep_for(std::chrono::milliseconds(a.piece_ms));
          piece = std::min(piece, a.piece_bytes);
        } else if (a.piece_bytes > 0) {
          piece = head_bytes - done;  // the head at once, the body slowly
        }
        const int n = SSL_write(ssl, reply.data() + done, static_cast<int>(piece));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      SSL_shutdown(ssl);
    }
  }
  // Freeing the SSL object does not close a socket given by SSL_set_fd, so close follows.
  SSL_free(ssl);
  close(fd);
}
