// HTTPS client over libcurl: https only (redirects too), peer and host always verified, status
// 200 only, the body grown in memory up to a bound, time-outs so a silent server cannot hang us.
#include "launcher/update/web_get.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <new>

#include "base/log.h"
#include "launcher/update/version.h"

namespace {

constexpr std::size_t initial_body_bytes = 64 * 1024;
constexpr long max_redirects = 5;

struct body_sink {
  std::string* body;
  std::size_t used = 0;
  std::size_t max_bytes = 0;
  bool too_large = false;
  bool no_memory = false;
};

// Appends one piece of the body. The buffer grows to (body so far + piece) * 2 + 2 when it cannot
// hold both and a terminator, but never past the bound (+1 for the terminator).
size_t take_body(char* data, size_t size, size_t count, void* user) {
  auto& sink = *static_cast<body_sink*>(user);
  const std::size_t piece = size * count;
  if (piece > sink.max_bytes - sink.used) {
    sink.too_large = true;
    return 0;  // makes libcurl end the transfer with a write error
  }
  const std::size_t need = sink.used + piece;
  if (need + 1 > sink.body->size()) {
    std::size_t grown = need * 2 + 2;
    if (grown > sink.max_bytes + 1) grown = sink.max_bytes + 1;
    try {
      sink.body->resize(grown);
    } catch (const std::bad_alloc&) {
      sink.no_memory = true;
      return 0;
    }
  }
  std::memcpy(sink.body->data() + sink.used, data, piece);
  sink.used = need;
  return piece;
}

// How often a transfer wakes to report its progress and to see whether it is still wanted.
constexpr int poll_ms = 50;

void report(web_progress* progress, CURL* curl, const body_sink& sink) {
  if (!progress) return;
  progress->received.store(static_cast<std::int64_t>(sink.used), std::memory_order_relaxed);
  long status = 0;
  curl_off_t length = -1;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  // A redirect's own length is not the answer's.
  progress->expected.store(status == 200 && length >= 0 ? static_cast<std::int64_t>(length) : -1,
                           std::memory_order_relaxed);
}

// Runs the transfer in steps of at most poll_ms, so that a cancellation ends it even while the
// server is silent; the time-outs set on the handle still hold. cancelled tells why it ended early.
CURLcode perform(CURL* curl, web_progress* progress, const body_sink& sink, bool& cancelled) {
  cancelled = false;
  CURLM* multi = curl_multi_init();
  if (!multi) return CURLE_OUT_OF_MEMORY;
  if (curl_multi_add_handle(multi, curl) != CURLM_OK) {
    curl_multi_cleanup(multi);
    return CURLE_FAILED_INIT;
  }
  CURLcode result = CURLE_FAILED_INIT;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    report(progress, curl, sink);
    if (running == 0) {
      int left = 0;
      while (CURLMsg* m = curl_multi_info_read(multi, &left))
        if (m->msg == CURLMSG_DONE && m->easy_handle == curl) result = m->data.result;
      break;
    }
    if (progress && progress->cancel.load()) {
      cancelled = true;
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    if (curl_multi_poll(multi, nullptr, 0, poll_ms, nullptr) != CURLM_OK) break;
  }
  curl_multi_remove_handle(multi, curl);
  curl_multi_cleanup(multi);
  return result;
}

bool curl_ready() {
  static std::once_flag once;
  static CURLcode result = CURLE_FAILED_INIT;
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return result == CURLE_OK;
}

}  // namespace

int web_get(const char* url, const web_request& request, std::string& body) {
  body.clear();
  if (request.progress) {
    request.progress->received.store(0);
    request.progress->expected.store(-1);
    if (request.progress->cancel.load()) return 1;
  }
  std::string host, path;
  if (!web_split_address(url, host, path)) {
    LOG_WARN_F("refused address '%.200s' (https://host/path only)", url ? url : "");
    return 1;
  }
  if (!curl_ready()) {
    LOG_ERROR_F("libcurl could not be initialised");
    return 1;
  }
  try {
    body.resize(request.max_bytes + 1 < initial_body_bytes ? request.max_bytes + 1 : initial_body_bytes);
  } catch (const std::bad_alloc&) {
    LOG_ERROR_F("no memory for the body of %s", url);
    return 1;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    LOG_ERROR_F("no libcurl handle for %s", url);
    body.clear();
    return 1;
  }
  static const std::string user_agent = std::string("VantorrCorvaneArcadeRE/") + program_version;
  curl_slist* headers = curl_slist_append(nullptr, "Accept: application/vnd.github+json");
  body_sink sink{&body, 0, request.max_bytes};
  char error_text[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, url);
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);  // release assets answer with a redirect
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, max_redirects);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.total_timeout_ms);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // the update check runs on its own thread
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, take_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);

  bool cancelled = false;
  const CURLcode result = headers ? perform(curl, request.progress, sink, cancelled) : CURLE_OUT_OF_MEMORY;
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);

  int failed = 1;
  if (cancelled) {
    // Whoever cancelled says so.
  } else if (sink.too_large || result == CURLE_FILESIZE_EXCEEDED)
    LOG_WARN_F("%s: the answer is larger than %zu bytes", url, request.max_bytes);
  else if (sink.no_memory) LOG_ERROR_F("%s: no memory for a body of %zu bytes", url, sink.used);
  else if (result != CURLE_OK) LOG_WARN_F("%s: %s", url, error_text[0] ? error_text : curl_easy_strerror(result));
  else if (status != 200) LOG_WARN_F("%s: HTTP status %ld", url, status);
  else failed = 0;
  if (failed) {
    body.clear();
    return 1;
  }
  body.resize(sink.used);
  return 0;
}
