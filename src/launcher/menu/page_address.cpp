// The page button's address check, the same on every system.
#include <cstring>

#include "launcher/menu/page_open.h"

bool page_url_acceptable(const char* url) {
  constexpr char scheme[] = "https://";
  if (!url || std::strncmp(url, scheme, sizeof scheme - 1) != 0 || !url[sizeof scheme - 1]) return false;
  for (const char* c = url; *c; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  return true;
}
