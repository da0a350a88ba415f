// The WinHTTP client: addresses refused before any connection, servers that do not answer, the
// check of a server's certificate against a certificate file of our own, and the whole update.
#include <winsock2.h>
// winsock2.h before windows.h (which would pull in the old winsock.h).
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "child_fixture.h"
#include "launcher/update/update.h"
#include "launcher/update/web_get.h"
#include "launcher/update/win32/web_trust.h"

using namespace child_test;
using clock_type = std::chrono::steady_clock;

namespace {

const fs::path data_dir = fs::path(CORVANE_SOURCE_DIR) / "tests" / "launcher" / "data";

long elapsed_ms(clock_type::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - since).count());
}

// A TCP listener on 127.0.0.1 that accepts connections and never says a word.
class silent_server {
 public:
  silent_server() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof a;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listener_, 4) == 0 &&
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) == 0)
      port_ = ntohs(a.sin_port);
    // Polled, so that the destructor can end it (a blocked accept need not wake when closed).
    thread_ = std::thread([this] {
      while (!stop_) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(listener_, &ready);
        timeval pause{0, 20000};
        if (select(0, &ready, nullptr, nullptr, &pause) != 1) continue;
        const SOCKET s = accept(listener_, nullptr, nullptr);
        if (s == INVALID_SOCKET) continue;
        ++connections_;
        accepted_.push_back(s);
      }
    });
  }
  ~silent_server() {
    stop_ = true;
    thread_.join();
    closesocket(listener_);
    for (SOCKET s : accepted_) closesocket(s);
    WSACleanup();
  }
  int port() const { return port_; }
  int connections() const { return connections_; }

 private:
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::vector<SOCKET> accepted_;
  std::thread thread_;
};

// A port on 127.0.0.1 that nobody listens on (bound, then released).
int closed_port() {
  const silent_server probe;
  return probe.port();
}

using WebGetWin32 = ChildRun;

// The certificate of the tests' server as the client would receive it, in a store of its own.
struct server_certificate {
  HCERTSTORE store = nullptr;
  PCCERT_CONTEXT cert = nullptr;
  explicit server_certificate(const fs::path& pem) {
    std::string why;
    store = load_pem_certificates(pem.string().c_str(), why);
    if (store) cert = CertEnumCertificatesInStore(store, nullptr);
  }
  ~server_certificate() {
    if (cert) CertFreeCertificateContext(cert);
    if (store) CertCloseStore(store, 0);
  }
};

}  // namespace

TEST_F(WebGetWin32, AddressesOtherThanHttpsAreRefusedWithoutConnecting) {
  silent_server server;
  ASSERT_NE(server.port(), 0);
  const std::string port = std::to_string(server.port());
  const std::string urls[] = {"http://127.0.0.1:" + port + "/x",    "ftp://127.0.0.1:" + port + "/x",
                              "https://127.0.0.1:" + port,          "https:///x",
                              "https://127.0.0.1:" + port + "/a b", "127.0.0.1:" + port + "/x"};
  for (const std::string& url : urls) {
    std::string body = "old";
    EXPECT_EQ(web_get(url.c_str(), web_request{}, body), 1) << url;
    EXPECT_TRUE(body.empty()) << url;
  }
  std::string body;
  EXPECT_EQ(web_get(nullptr, web_request{}, body), 1);
  EXPECT_EQ(server.connections(), 0);
  EXPECT_NE(log_text().find("refused address 'http://127.0.0.1"), std::string::npos) << log_text();
}

TEST_F(WebGetWin32, ServersThatDoNotAnswerFailWithinTheLimits) {
  silent_server server;
  ASSERT_NE(server.port(), 0);
  web_request request;
  request.connect_timeout_ms = 500;
  request.total_timeout_ms = 1000;
  struct row {
    std::string url;
    bool reaches_server;
  };
  const row rows[] = {{"https://127.0.0.1:" + std::to_string(closed_port()) + "/latest", false},
                      {"https://127.0.0.1:" + std::to_string(server.port()) + "/latest", true}};
  for (const row& r : rows) {
    const int before = server.connections();
    std::string body;
    const auto start = clock_type::now();
    EXPECT_EQ(web_get(r.url.c_str(), request, body), 1) << r.url;
    EXPECT_LT(elapsed_ms(start), 6000) << r.url;
    EXPECT_TRUE(body.empty()) << r.url;
    EXPECT_EQ(server.connections() > before, r.reaches_server) << r.url;
    EXPECT_NE(log_text().find(r.url + ": "), std::string::npos) << r.url << "\n" << log_text();
  }
}

TEST_F(WebGetWin32, AnUnusableCertificateFileFailsBeforeConnecting) {
  silent_server server;
  write_file(dir / "no_certificate.pem", "-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n");
  const std::string url = "https://127.0.0.1:" + std::to_string(server.port()) + "/latest";
  for (const fs::path& ca : {dir / "missing.pem", dir / "no_certificate.pem"}) {
    web_request request;
    request.ca_file = ca.string();
    std::string body;
    EXPECT_EQ(web_get(url.c_str(), request, body), 1) << ca;
    EXPECT_NE(log_text().find("the certificate file " + ca.string() + " is unusable"), std::string::npos) << log_text();
  }
  EXPECT_EQ(server.connections(), 0);
}

TEST(WebTrust, OnlyTheFilesRootsVouchForTheServerAndOnlyForItsNames) {
  std::string why;
  HCERTSTORE root = load_pem_certificates((data_dir / "test_root.pem").string().c_str(), why);
  ASSERT_NE(root, nullptr) << why;
  HCERTSTORE other = load_pem_certificates((data_dir / "test_other_root.pem").string().c_str(), why);
  ASSERT_NE(other, nullptr) << why;
  const server_certificate server(data_dir / "test_localhost.pem");
  ASSERT_NE(server.cert, nullptr);
  struct row {
    const char* what;
    HCERTSTORE roots;
    const wchar_t* host;
    bool trusted;
  };
  const row rows[] = {
      {"its root, its name", root, L"localhost", true},
      {"its root, its name in capitals", root, L"LOCALHOST", true},
      {"its root, another name", root, L"api.github.com", false},
      {"another root", other, L"localhost", false},
  };
  for (const row& r : rows) {
    why.clear();
    EXPECT_EQ(verify_server_certificate(server.cert, r.roots, r.host, why), r.trusted) << r.what << ": " << why;
    EXPECT_EQ(why.empty(), r.trusted) << r.what << ": " << why;
  }
  // The root itself presented as a server certificate is no server certificate for localhost.
  const server_certificate root_as_server(data_dir / "test_root.pem");
  EXPECT_FALSE(verify_server_certificate(root_as_server.cert, root, L"localhost", why));
  CertCloseStore(root, 0);
  CertCloseStore(other, 0);
}

// Against the tests' HTTPS server running natively beside Wine (started by the test run; skipped
// when it is absent): its self-signed certificate is the certificate file.
class WebGetServer : public ChildRun {
 protected:
  void SetUp() override {
    ChildRun::SetUp();
    const char* tls = std::getenv("SELECTOR_TLS_DIR");
    if (!tls || !fs::exists(fs::path(tls) / "port")) GTEST_SKIP() << "no HTTPS test server (SELECTOR_TLS_DIR)";
    server_dir = tls;
    base = "https://localhost:" + std::to_string(std::stoi(read_file(server_dir / "port")));
    request.ca_file = (server_dir / "cert.pem").string();
    request.connect_timeout_ms = 3000;
    request.total_timeout_ms = 3000;
    request.max_bytes = 1000;
  }
  fs::path server_dir;
  std::string base;
  web_request request;
};

TEST_F(WebGetServer, AnswersFromTheTrustedServer) {
  struct row {
    const char* path;
    int result;
    std::string body, log_part;
  };
  const row rows[] = {
      {"/doc", 0, "the release document", ""},
      {"/moved", 0, "the release document", ""},  // followed, and checked again
      {"/missing", 1, "", "/missing: HTTP status 404"},
      {"/large", 1, "", "/large: the answer is larger than 1000 bytes"},
  };
  for (const row& r : rows) {
    std::string body = "old";
    EXPECT_EQ(web_get((base + r.path).c_str(), request, body), r.result) << r.path << "\n" << log_text();
    EXPECT_EQ(body, r.body) << r.path;
    if (!r.log_part.empty()) {
      EXPECT_NE(log_text().find(r.log_part), std::string::npos) << r.path << "\n" << log_text();
    }
  }
  // The server writes what it was asked every 50 ms: wait until the last request is in.
  std::string heads;
  for (int i = 0; i < 100 && heads.find("GET /large") == std::string::npos; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    heads = read_file(server_dir / "requests.txt");
  }
  EXPECT_NE(heads.find("GET /doc HTTP/1.1"), std::string::npos) << heads;
  EXPECT_NE(heads.find("User-Agent: VantorrCorvaneArcadeRE/1.9"), std::string::npos) << heads;
  EXPECT_NE(heads.find("Accept: application/vnd.github+json"), std::string::npos) << heads;
}

TEST_F(WebGetServer, AServerTheCertificateFileDoesNotVouchForIsRefused) {
  struct row {
    const char* what;
    std::string ca_file;
    std::string url;
    std::string log_part;
  };
  const row rows[] = {
      {"another root", (data_dir / "test_root.pem").string(), base + "/doc",
       "the certificate is not signed by the certificate file's roots"},
      {"the system's store", "", base + "/doc", "(error 12"},  // WinHTTP's own refusal
  };
  for (const row& r : rows) {
    web_request other = request;
    other.ca_file = r.ca_file;
    std::string body = "old";
    const std::size_t before = log_text().size();
    EXPECT_EQ(web_get(r.url.c_str(), other, body), 1) << r.what;
    EXPECT_TRUE(body.empty()) << r.what;
    const std::string added = log_text().substr(before);
    EXPECT_NE(added.find(r.url + ": "), std::string::npos) << r.what << "\n" << added;
    EXPECT_NE(added.find(r.log_part), std::string::npos) << r.what << "\n" << added;
  }
}

TEST_F(WebGetServer, ASilentServerTimesOut) {
  std::string body;
  const auto start = clock_type::now();
  EXPECT_EQ(web_get((base + "/silent").c_str(), request, body), 1);
  const long ms = elapsed_ms(start);
  EXPECT_GE(ms, 2500);
  EXPECT_LT(ms, 8000);
  EXPECT_NE(log_text().find("/silent: "), std::string::npos) << log_text();
}

// The whole update on Windows: the release document and the archive over WinHTTP, the digest from
// CNG, the executable out of the archive and swapped in for ours.
TEST_F(WebGetServer, TheUpdateInstallsTheReleasedExecutable) {
  update_config config;
  config.release_url = base + "/release";
  config.ca_file = request.ca_file;
  config.connect_timeout_ms = config.document_timeout_ms = config.download_timeout_ms = 5000;
  update_state state;
  check_thread(state, config);
  EXPECT_EQ(state.update_available.load(), 1);
  EXPECT_STREQ(state.latest_version, "2.0.1");

  // The archive's executable is the tests' stand-in: started with --version before the swap, it
  // tells the version it is given here.
  SetEnvironmentVariableA("TELLER_SAYS", "VantorrCorvaneArcadeRE 2.0.1");
  const std::string old_exe = read_file(exe);
  const int installed = update(state, config, exe.string().c_str());
  SetEnvironmentVariableA("TELLER_SAYS", nullptr);
  ASSERT_EQ(installed, 1) << state.status_text << "\n" << log_text();
  EXPECT_NE(log_text().find("the new executable tells version 2.0.1"), std::string::npos) << log_text();
  EXPECT_FALSE(fs::exists(exe.string() + ".check.exe"));
  EXPECT_EQ(read_file(exe), read_file(server_dir / "new_exe.bin"));
  EXPECT_EQ(read_file(exe.string() + ".old"), old_exe);
  EXPECT_FALSE(fs::exists(exe.string() + ".new"));
  EXPECT_NE(log_text().find("updated to 2.0.1, restarting"), std::string::npos) << log_text();
}
