// Version texts as three numbers.
#include "launcher/update/version.h"

#include <cstdio>

#include "base/log.h"

namespace {

struct version_parts {
  int major = 0, minor = 0, patch = 0;
};

version_parts parse_version(const char* text) {
  version_parts v;
  if (text) std::sscanf(text, "%d.%d.%d", &v.major, &v.minor, &v.patch);
  return v;
}

}  // namespace

bool version_newer(const char* a, const char* b) {
  const version_parts x = parse_version(a), y = parse_version(b);
  if (x.major != y.major) return x.major > y.major;
  if (x.minor != y.minor) return x.minor > y.minor;
  return x.patch > y.patch;
}

bool version_compare_works() {
  if (version_newer("1.10", "1.2") && !version_newer("1.0", "1.0") && version_newer("2.0", "1.9")) return true;
  LOG_ERROR_F("version compare is broken");
  return false;
}
