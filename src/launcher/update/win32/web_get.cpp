// HTTPS client over WinHTTP: https only (redirects are followed here, each one checked like the
// first address), the server always verified (by the system's store, or exclusively by the
// configured certificate file), status 200 only, the body grown in memory up to a bound, and
// time-outs so a silent server cannot hang us. The session is asynchronous: the requesting thread
// waits for each completion in short steps, so a cancellation ends the request at once.
#include <windows.h>
// windows.h first: winhttp.h uses its types.
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <vector>

#include "base/log.h"
#include "base/win32/win32_text.h"
#include "launcher/update/version.h"
#include "launcher/update/web_get.h"
#include "launcher/update/win32/web_trust.h"

namespace {

constexpr std::size_t initial_body_bytes = 64 * 1024;
constexpr int max_redirects = 5;
constexpr long poll_ms = 50;  // how often a waiting request looks at its cancellation
using clock_type = std::chrono::steady_clock;

struct internet_handle {
  HINTERNET h = nullptr;
  internet_handle() = default;
  explicit internet_handle(HINTERNET handle) : h(handle) {}
  internet_handle(const internet_handle&) = delete;
  internet_handle& operator=(const internet_handle&) = delete;
  ~internet_handle() {
    if (h) WinHttpCloseHandle(h);
  }
};

struct store_handle {
  HCERTSTORE h = nullptr;
  ~store_handle() {
    if (h) CertCloseStore(h, 0);
  }
};

// "host" or "host:port" (a bracketed IPv6 address keeps its brackets); false for a bad port.
bool split_port(const std::string& authority, std::string& host, INTERNET_PORT& port) {
  host = authority;
  port = INTERNET_DEFAULT_HTTPS_PORT;
  const std::size_t colon = authority.rfind(':');
  const std::size_t bracket = authority.rfind(']');
  if (colon == std::string::npos || (bracket != std::string::npos && bracket > colon)) return !host.empty();
  const std::string digits = authority.substr(colon + 1);
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long value = std::stoul(digits);
  if (value == 0 || value > 65535) return false;
  host = authority.substr(0, colon);
  port = static_cast<INTERNET_PORT>(value);
  return !host.empty();
}

long remaining_ms(clock_type::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now()).count();
  return left > 0 ? static_cast<long>(left) : 0;
}

// The outcome of one request: a body, a redirect to follow, or a failure (logged).
enum class hop { done, redirect, failed };

struct request_context {
  const web_request& request;
  HINTERNET session;
  HCERTSTORE roots;  // nullptr: the system's store
  clock_type::time_point deadline;
};

// A cancelled request fails without a word of its own: whoever cancelled says so.
bool stopped(const request_context& c) { return c.request.progress && c.request.progress->cancel.load(); }

// What WinHTTP's callback hands to the thread waiting on a request: the last completion, its error
// or byte count, and the buffer a read fills. Owned by that thread and by the request handle; the
// callback lets go when the handle closes, so a read still pending after a cancellation writes
// into memory that is still there.
struct completion {
  HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  DWORD status = 0;  // WINHTTP_CALLBACK_STATUS_* of the last completion
  DWORD error = 0;   // with WINHTTP_CALLBACK_STATUS_REQUEST_ERROR
  DWORD bytes = 0;   // bytes available, or bytes read
  std::vector<char> buffer;
  std::atomic<int> owners{2};
};

void release(completion* k) {
  if (k->owners.fetch_sub(1) != 1) return;
  if (k->done) CloseHandle(k->done);
  delete k;
}

void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  auto* k = reinterpret_cast<completion*>(context);
  if (!k) return;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE: k->bytes = info ? *static_cast<DWORD*>(info) : 0; break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: k->bytes = length; break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      k->error = info ? static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError : ERROR_WINHTTP_INTERNAL_ERROR;
      break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: release(k); return;
    default: return;
  }
  k->status = status;
  SetEvent(k->done);
}

// A request handle with its completion record and callback; closing it cancels what is pending.
class request_handle {
 public:
  request_handle(HINTERNET connection, const std::wstring& path) {
    if (!connection) return;
    h_ = WinHttpOpenRequest(connection, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                            WINHTTP_FLAG_SECURE);
    if (!h_) return;
    k_ = new (std::nothrow) completion;
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(k_);
    const DWORD events = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES;
    if (!k_ || !k_->done || WinHttpSetStatusCallback(h_, on_status, events, 0) == WINHTTP_INVALID_STATUS_CALLBACK ||
        !WinHttpSetOption(h_, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
      const DWORD error = GetLastError();
      WinHttpCloseHandle(h_);  // no context: the callback keeps nothing of ours
      h_ = nullptr;
      if (k_) {
        if (k_->done) CloseHandle(k_->done);
        delete k_;
      }
      k_ = nullptr;
      SetLastError(error);
    }
  }
  request_handle(const request_handle&) = delete;
  request_handle& operator=(const request_handle&) = delete;
  ~request_handle() {
    if (!h_) return;
    WinHttpCloseHandle(h_);
    release(k_);
  }
  HINTERNET get() const { return h_; }
  completion& done() const { return *k_; }

 private:
  HINTERNET h_ = nullptr;
  completion* k_ = nullptr;
};

// Waits for the completion of the call just made on the request, in steps of poll_ms so that a
// cancellation or the deadline ends the wait. False (logged unless cancelled) when it does not
// complete with want.
bool completed(const request_context& c, completion& k, DWORD want, const char* url) {
  for (;;) {
    if (stopped(c)) return false;
    const long left = remaining_ms(c.deadline);
    if (left == 0) {
      LOG_WARN_F("%s: timed out after %ld ms", url, c.request.total_timeout_ms);
      return false;
    }
    const DWORD waited = WaitForSingleObject(k.done, static_cast<DWORD>(std::min(left, poll_ms)));
    if (waited == WAIT_TIMEOUT) continue;
    if (waited != WAIT_OBJECT_0) {
      if (!stopped(c)) LOG_WARN_F("%s: %s", url, system_error_text(GetLastError()).c_str());
      return false;
    }
    if (k.status == want) return true;
    if (!stopped(c)) LOG_WARN_F("%s: %s", url, system_error_text(k.error).c_str());
    return false;
  }
}

std::wstring header_text(HINTERNET request, DWORD query) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0 || size > 16384) return {};
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size, WINHTTP_NO_HEADER_INDEX))
    return {};
  text.resize(size / sizeof(wchar_t));
  return text;
}

std::string narrow_ascii(const std::wstring& text) {
  std::string out;
  for (const wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';  // '?' fails the address check
  return out;
}

// The server's certificate against the certificate file, before anything of the answer is read.
bool server_trusted(const request_context& c, HINTERNET request, const std::string& host, const char* url) {
  PCCERT_CONTEXT server = nullptr;
  DWORD size = sizeof server;
  if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &server, &size) || !server) {
    if (!stopped(c))
      LOG_WARN_F("%s: no server certificate to check: %s", url, system_error_text(GetLastError()).c_str());
    return false;
  }
  std::string why;
  const bool trusted = verify_server_certificate(server, c.roots, utf8_wide(host.c_str()), why);
  CertFreeCertificateContext(server);
  if (!trusted && !stopped(c)) LOG_WARN_F("%s: %s (checked against %s)", url, why.c_str(), c.request.ca_file.c_str());
  return trusted;
}

// Appends the body to body up to the bound; the buffer grows to (body so far + piece) * 2 + 2
// when it cannot hold both and a terminator, never past the bound (+1 for the terminator).
bool read_body(const request_context& c, const request_handle& request, const char* url, std::string& body,
               std::size_t& used) {
  completion& k = request.done();
  for (;;) {
    if (c.request.progress) c.request.progress->received.store(static_cast<std::int64_t>(used));
    const DWORD left = static_cast<DWORD>(remaining_ms(c.deadline));
    if (left == 0) {
      if (!stopped(c)) LOG_WARN_F("%s: timed out after %ld ms", url, c.request.total_timeout_ms);
      return false;
    }
    WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, const_cast<DWORD*>(&left), sizeof left);
    if (!WinHttpQueryDataAvailable(request.get(), nullptr)) {
      if (!stopped(c)) LOG_WARN_F("%s: reading the answer failed: %s", url, system_error_text(GetLastError()).c_str());
      return false;
    }
    if (!completed(c, k, WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE, url)) return false;
    const DWORD available = k.bytes;
    if (available == 0) return true;
    if (available > c.request.max_bytes - used) {
      if (!stopped(c)) LOG_WARN_F("%s: the answer is larger than %zu bytes", url, c.request.max_bytes);
      return false;
    }
    const std::size_t need = used + available;
    try {
      k.buffer.resize(available);
      if (need + 1 > body.size()) body.resize(std::min(need * 2 + 2, c.request.max_bytes + 1));
    } catch (const std::bad_alloc&) {
      LOG_ERROR_F("%s: no memory for a body of %zu bytes", url, need);
      return false;
    }
    // The read fills the completion's buffer, which outlives a read left pending by a cancellation.
    if (!WinHttpReadData(request.get(), k.buffer.data(), available, nullptr)) {
      if (!stopped(c)) LOG_WARN_F("%s: reading the answer failed: %s", url, system_error_text(GetLastError()).c_str());
      return false;
    }
    if (!completed(c, k, WINHTTP_CALLBACK_STATUS_READ_COMPLETE, url)) return false;
    const DWORD read = std::min(k.bytes, available);
    if (read == 0) return true;
    std::memcpy(body.data() + used, k.buffer.data(), read);
    used += read;
  }
}

hop get_once(const request_context& c, const char* url, std::string& body, std::size_t& used, std::string& location) {
  std::string authority, path, host;
  INTERNET_PORT port = 0;
  if (!web_split_address(url, authority, path) || !split_port(authority, host, port)) {
    if (!stopped(c)) LOG_WARN_F("refused address '%.200s' (https://host/path only)", url);
    return hop::failed;
  }
  const std::wstring wide_host = utf8_wide(host.c_str()), wide_path = utf8_wide(path.c_str());
  if (wide_host.empty() || wide_path.empty()) {
    if (!stopped(c)) LOG_WARN_F("refused address '%.200s' (not UTF-8)", url);
    return hop::failed;
  }
  const internet_handle connection(WinHttpConnect(c.session, wide_host.c_str(), port, 0));
  const request_handle request(connection.h, wide_path);
  if (!request.get()) {
    if (!stopped(c)) LOG_WARN_F("%s: %s", url, system_error_text(GetLastError()).c_str());
    return hop::failed;
  }
  // Redirects are ours to follow, so that every server is checked the same way.
  DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
  if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects)) {
    if (!stopped(c))
      LOG_WARN_F("%s: cannot turn off automatic redirects: %s", url, system_error_text(GetLastError()).c_str());
    return hop::failed;
  }
  if (c.roots) {
    // The certificate file's roots are not in the system's store: the unknown root alone is let
    // through the handshake (names and dates are still checked there), and the chain is checked
    // against the file's roots below before anything is read.
    DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
    if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags)) {
      if (!stopped(c)) LOG_WARN_F("%s: %s", url, system_error_text(GetLastError()).c_str());
      return hop::failed;
    }
  }
  const long left = remaining_ms(c.deadline);
  const int connect_ms = static_cast<int>(std::min(c.request.connect_timeout_ms, left));
  // Waiting for the answer's headers has a limit of its own (90 s unless set).
  DWORD response_ms = static_cast<DWORD>(left);
  if (left == 0 || !WinHttpSetTimeouts(request.get(), connect_ms, connect_ms, connect_ms, static_cast<int>(left)) ||
      !WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_ms, sizeof response_ms)) {
    if (!stopped(c)) LOG_WARN_F("%s: timed out after %ld ms", url, c.request.total_timeout_ms);
    return hop::failed;
  }
  if (!WinHttpSendRequest(request.get(), L"Accept: application/vnd.github+json\r\n", static_cast<DWORD>(-1),
                          WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
    if (!stopped(c)) LOG_WARN_F("%s: %s", url, system_error_text(GetLastError()).c_str());
    return hop::failed;
  }
  if (!completed(c, request.done(), WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE, url)) return hop::failed;
  if (c.roots && !server_trusted(c, request.get(), host, url)) return hop::failed;
  if (!WinHttpReceiveResponse(request.get(), nullptr)) {
    if (!stopped(c)) LOG_WARN_F("%s: %s", url, system_error_text(GetLastError()).c_str());
    return hop::failed;
  }
  if (!completed(c, request.done(), WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE, url)) return hop::failed;
  DWORD status = 0, size = sizeof status;
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    if (!stopped(c)) LOG_WARN_F("%s: no status: %s", url, system_error_text(GetLastError()).c_str());
    return hop::failed;
  }
  if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
    location = narrow_ascii(header_text(request.get(), WINHTTP_QUERY_LOCATION));
    if (location.empty()) {
      if (!stopped(c)) LOG_WARN_F("%s: HTTP status %lu without an address", url, static_cast<unsigned long>(status));
      return hop::failed;
    }
    return hop::redirect;
  }
  if (status != 200) {
    if (!stopped(c)) LOG_WARN_F("%s: HTTP status %lu", url, static_cast<unsigned long>(status));
    return hop::failed;
  }
  // A declared length past the bound fails before anything is read.
  DWORD64 declared = 0;
  const std::wstring length = header_text(request.get(), WINHTTP_QUERY_CONTENT_LENGTH);
  if (!length.empty()) declared = _wcstoui64(length.c_str(), nullptr, 10);
  if (c.request.progress) c.request.progress->expected.store(length.empty() ? -1 : static_cast<std::int64_t>(declared));
  if (declared > c.request.max_bytes) {
    if (!stopped(c)) LOG_WARN_F("%s: the answer is larger than %zu bytes", url, c.request.max_bytes);
    return hop::failed;
  }
  return read_body(c, request, url, body, used) ? hop::done : hop::failed;
}

}  // namespace

int web_get(const char* url, const web_request& request, std::string& body) {
  body.clear();
  if (request.progress) {
    request.progress->received.store(0);
    request.progress->expected.store(-1);
    if (request.progress->cancel.load()) return 1;
  }
  std::string authority, path;
  if (!web_split_address(url, authority, path)) {
    LOG_WARN_F("refused address '%.200s' (https://host/path only)", url ? url : "");
    return 1;
  }
  store_handle roots;
  if (!request.ca_file.empty()) {
    std::string why;
    roots.h = load_pem_certificates(request.ca_file.c_str(), why);
    if (!roots.h) {
      LOG_WARN_F("%s: the certificate file %s is unusable: %s", url, request.ca_file.c_str(), why.c_str());
      return 1;
    }
  }
  static const std::wstring user_agent = utf8_wide((std::string("VantorrCorvaneArcadeRE/") + program_version).c_str());
  // The system's automatic proxy where it exists (Windows 8.1 on), else the configured one.
  internet_handle session(WinHttpOpen(user_agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                      WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
  if (!session.h)
    session.h = WinHttpOpen(user_agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
  if (!session.h) {
    LOG_ERROR_F("WinHTTP could not be opened: %s", system_error_text(GetLastError()).c_str());
    return 1;
  }
  try {
    body.resize(request.max_bytes + 1 < initial_body_bytes ? request.max_bytes + 1 : initial_body_bytes);
  } catch (const std::bad_alloc&) {
    LOG_ERROR_F("no memory for the body of %s", url);
    return 1;
  }
  const request_context context{request, session.h, roots.h,
                                clock_type::now() + std::chrono::milliseconds(request.total_timeout_ms)};
  std::string address = url, location;
  std::size_t used = 0;
  hop outcome = hop::failed;
  for (int redirects = 0;; ++redirects) {
    outcome = get_once(context, address.c_str(), body, used, location);
    if (outcome != hop::redirect) break;
    if (redirects == max_redirects) {
      LOG_WARN_F("%s: more than %d redirects", url, max_redirects);
      outcome = hop::failed;
      break;
    }
    address = location;  // checked like the first address: https://host/path only
  }
  if (outcome != hop::done) {
    body.clear();
    return 1;
  }
  body.resize(used);
  return 0;
}
