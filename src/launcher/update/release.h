// The latest release as the release document describes it: version, archive address and the
// archive's published SHA-256 digest.
#pragma once

#include <string>
#include <string_view>

struct update_config;
struct web_progress;

struct release_info {
  std::string version;  // without a leading "v"; 1 to 30 characters when found
  std::string zip_url;  // this system's asset address ending in ".zip" (choose_zip_asset); 5 to 1023 characters
  std::string sha256;   // that asset's digest as 64 lower-case hex digits; empty when none is published
};

// Reads a release document by plain text search (no JSON parser): "tag_name", this system's
// "browser_download_url" ending in ".zip" (choose_zip_asset) and the "digest" ("sha256:<64 hex>")
// of the asset object that holds that address. Never reads outside doc. 0 when a version was found, else 1.
int parse_release(std::string_view doc, release_info& info);

// Fetches config.release_url and parses it. 0 when a version was found, else 1 (reason logged,
// unless the request was cancelled through progress).
int fetch_release(const update_config& config, release_info& info, web_progress* progress = nullptr);
