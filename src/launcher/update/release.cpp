// Reading the release document. The document comes from the network, so every search is bounded
// by its length and a missing quote or brace ends the search instead of running past the end.
#include "launcher/update/release.h"

#include <strings.h>

#include <cctype>
#include <vector>

#include "base/log.h"
#include "launcher/update/asset_choice.h"
#include "launcher/update/update.h"
#include "launcher/update/web_get.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t max_version_chars = 30;
constexpr std::size_t min_url_chars = 5, max_url_chars = 1023;
constexpr std::size_t max_object_depth = 64;

bool ends_with_zip(std::string_view text) {
  return text.size() >= 4 && strncasecmp(text.data() + text.size() - 4, ".zip", 4) == 0;
}

// One past the string that opens at doc[open] (a double quote), escapes read; npos when the
// string is not closed.
std::size_t string_end(std::string_view doc, std::size_t open) {
  for (std::size_t i = open + 1; i < doc.size(); ++i) {
    if (doc[i] == '\\') ++i;
    else if (doc[i] == '"') return i + 1;
  }
  return npos;
}

std::size_t skip_space(std::string_view doc, std::size_t i) {
  while (i < doc.size() && std::isspace(static_cast<unsigned char>(doc[i]))) ++i;
  return i;
}

// The next member named key (quotes included) at or after from, which lies outside any string:
// a string equal to key followed by ':' after optional white space. A text value that reads like
// the key is not the key. Returns where the name starts and sets value_at past the ':'; npos
// when there is none.
std::size_t find_key(std::string_view doc, std::string_view key, std::size_t from, std::size_t& value_at) {
  for (std::size_t i = from; i < doc.size();) {
    const std::size_t open = doc.find('"', i);
    if (open == npos) return npos;
    const std::size_t end = string_end(doc, open);
    if (end == npos) return npos;
    const std::size_t colon = skip_space(doc, end);
    if (colon < doc.size() && doc[colon] == ':' && doc.compare(open, end - open, key) == 0) {
      value_at = colon + 1;
      return open;
    }
    i = end;
  }
  return npos;
}

// A member's text value starting at from (after optional white space): the text up to the next
// double quote. Sets next to where a later search goes on (past the whole string, escapes read;
// npos when it is not closed). False when the value is not a text or a quote is missing.
bool text_value(std::string_view doc, std::size_t from, std::string_view& value, std::size_t& next) {
  const std::size_t open = skip_space(doc, from);
  if (open >= doc.size() || doc[open] != '"') {
    next = from;
    return false;
  }
  next = string_end(doc, open);
  const std::size_t close = doc.find('"', open + 1);
  if (close == npos) return false;
  value = doc.substr(open + 1, close - open - 1);
  return true;
}

std::string find_version(std::string_view doc) {
  static constexpr std::string_view key = "\"tag_name\"";
  std::size_t value_at = 0, next = 0;
  if (find_key(doc, key, 0, value_at) == npos) return {};
  std::string_view value;
  if (!text_value(doc, value_at, value, next)) return {};
  if (!value.empty() && (value[0] == 'v' || value[0] == 'V')) value.remove_prefix(1);
  if (value.empty() || value.size() > max_version_chars) return {};
  return std::string(value);
}

// The ZIP asset address this build takes (choose_zip_asset over every address ending in ".zip");
// url_at is where its key starts.
std::string find_zip_url(std::string_view doc, std::size_t& url_at) {
  static constexpr std::string_view key = "\"browser_download_url\"";
  std::vector<std::string_view> zips;
  std::vector<std::size_t> zips_at;
  std::size_t from = 0;
  for (;;) {
    std::size_t value_at = 0, next = 0;
    const std::size_t at = find_key(doc, key, from, value_at);
    if (at == npos) break;
    std::string_view value;
    const bool text = text_value(doc, value_at, value, next);
    if (text && value.size() >= min_url_chars && value.size() <= max_url_chars && ends_with_zip(value)) {
      zips.push_back(value);
      zips_at.push_back(at);
    }
    if (next == npos) break;
    from = next;
  }
  const std::size_t chosen = choose_zip_asset(zips, this_release_system);
  if (chosen == no_asset) {
    if (!zips.empty())
      LOG_WARN_F("none of the release's %zu ZIP assets is for %s", zips.size(), release_system_word(this_release_system));
    return {};
  }
  url_at = zips_at[chosen];
  return std::string(zips[chosen]);
}

// Steps over doc[i] of a JSON text: inside a string, an escape moves i past the escaped character
// and a closing quote ends the string. Returns the brace at i when it is outside strings, else 0.
char brace_at(std::string_view doc, std::size_t& i, bool& in_text) {
  const char c = doc[i];
  if (in_text) {
    if (c == '\\') ++i;
    else if (c == '"') in_text = false;
    return 0;
  }
  if (c == '"') in_text = true;
  return c == '{' || c == '}' ? c : 0;
}

// Where the object holding position at begins and ends ('{' and one past its '}'), reading strings
// and escapes so braces inside texts do not count. False when the object is not closed.
bool enclosing_object(std::string_view doc, std::size_t at, std::size_t& begin, std::size_t& end) {
  std::vector<std::size_t> open;
  bool in_text = false;
  for (std::size_t i = 0; i < at; ++i) {
    const char brace = brace_at(doc, i, in_text);
    if (brace == '{') {
      if (open.size() == max_object_depth) return false;
      open.push_back(i);
    } else if (brace == '}' && !open.empty()) {
      open.pop_back();
    }
  }
  if (open.empty() || in_text) return false;
  begin = open.back();
  std::size_t depth = open.size();
  for (std::size_t i = at; i < doc.size(); ++i) {
    const char brace = brace_at(doc, i, in_text);
    if (brace == '{') {
      ++depth;
    } else if (brace == '}' && --depth < open.size()) {
      end = i + 1;
      return true;
    }
  }
  return false;
}

// The "digest" member directly inside object [begin, end): "sha256:" and 64 hex digits, returned
// in lower case; empty when absent, null or of another form.
std::string find_digest(std::string_view doc, std::size_t begin, std::size_t end) {
  static constexpr std::string_view key = "\"digest\"";
  static constexpr std::string_view prefix = "sha256:";
  const std::string_view object = doc.substr(begin, end - begin);
  std::size_t depth = 0;
  bool in_text = false;
  for (std::size_t i = 0; i < object.size(); ++i) {
    const char c = object[i];
    if (in_text) {
      if (c == '\\') ++i;
      else if (c == '"') in_text = false;
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    else if ((c == '}' || c == ']') && depth > 0) --depth;
    if (c != '"') continue;
    if (depth != 1 || object.compare(i, key.size(), key) != 0) {
      in_text = true;
      continue;
    }
    std::size_t j = i + key.size();
    while (j < object.size() && std::isspace(static_cast<unsigned char>(object[j]))) ++j;
    if (j >= object.size() || object[j] != ':') {  // a text "digest", not the member
      i += key.size() - 1;
      continue;
    }
    ++j;
    while (j < object.size() && std::isspace(static_cast<unsigned char>(object[j]))) ++j;
    const std::size_t value_len = 1 + prefix.size() + 64 + 1;
    if (object.size() - j < value_len || object[j] != '"' || object[j + value_len - 1] != '"') return {};
    if (strncasecmp(object.data() + j + 1, prefix.data(), prefix.size()) != 0) return {};
    std::string hex(object.substr(j + 1 + prefix.size(), 64));
    for (char& h : hex) {
      if (!std::isxdigit(static_cast<unsigned char>(h))) return {};
      h = static_cast<char>(std::tolower(static_cast<unsigned char>(h)));
    }
    return hex;
  }
  return {};
}

}  // namespace

int parse_release(std::string_view doc, release_info& info) {
  info = {};
  info.version = find_version(doc);
  std::size_t url_at = 0;
  info.zip_url = find_zip_url(doc, url_at);
  std::size_t begin = 0, end = 0;
  if (!info.zip_url.empty() && enclosing_object(doc, url_at, begin, end)) info.sha256 = find_digest(doc, begin, end);
  return info.version.empty() ? 1 : 0;
}

int fetch_release(const update_config& config, release_info& info, web_progress* progress) {
  info = {};
  web_request request;
  request.ca_file = config.ca_file;
  request.connect_timeout_ms = config.connect_timeout_ms;
  request.total_timeout_ms = config.document_timeout_ms;
  request.max_bytes = config.max_document_bytes;
  request.progress = progress;
  std::string doc;
  if (web_get(config.release_url.c_str(), request, doc) != 0) return 1;
  if (parse_release(doc, info) != 0) {
    LOG_WARN_F("no usable tag_name in the release document (%zu bytes)", doc.size());
    return 1;
  }
  return 0;
}
