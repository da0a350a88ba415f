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

bool curl_ready() {
  static std::once_flag once;
  static CURLcode result = CURLE_FAILED_INIT;
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return result == CURLE_OK;
}

}  // namespace

int web_get(const char* url, const web_request& request, std::string& body) {
  body.clear();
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

  const CURLcode result = headers ? curl_easy_perform(curl) : CURLE_OUT_OF_MEMORY;
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);

  int failed = 1;
  if (sink.too_large || result == CURLE_FILESIZE_EXCEEDED)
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
