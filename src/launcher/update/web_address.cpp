// The address check and the cancellation shared by every HTTPS client of the launcher.
#include <strings.h>

#include <cstring>

#include "launcher/update/web_get.h"

bool web_split_address(const char* url, std::string& host, std::string& path) {
  host.clear();
  path.clear();
  if (!url) return false;
  const char* sep = std::strstr(url, "://");
  if (!sep || sep - url != 5 || strncasecmp(url, "https", 5) != 0) return false;
  for (const char* c = url; *c; ++c)
    if (static_cast<unsigned char>(*c) <= ' ' || *c == 0x7f) return false;
  const char* host_start = sep + 3;
  const char* slash = std::strchr(host_start, '/');
  if (!slash) return false;
  const std::size_t host_len = static_cast<std::size_t>(slash - host_start);
  const std::size_t path_len = std::strlen(slash);
  if (host_len == 0 || host_len >= 256 || path_len > 2047) return false;
  host.assign(host_start, host_len);
  path.assign(slash, path_len);
  return true;
}

void web_cancel(web_progress& progress) { progress.cancel.store(true); }
