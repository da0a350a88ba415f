// The asset and member choice: a build must never install the other system's program over itself.
#include "launcher/update/asset_choice.h"

#include <strings.h>

#include <cctype>

namespace {

constexpr release_system all_systems[] = {release_system::linux_x86_64, release_system::windows_x64};

// The cast is needed because isalnum is undefined for negative values, which a plain char can hold
// for bytes above 127.
bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

bool ends_with_nocase(std::string_view text, std::string_view end) {
  // The length test must come first: with a text shorter than end the subtraction would wrap
  // around.
  return text.size() >= end.size() && strncasecmp(text.data() + text.size() - end.size(), end.data(), end.size()) == 0;
}

bool names_another_system(std::string_view url, release_system system) {
  for (release_system other : all_systems)
    if (other != system && asset_names_system(url, other)) return true;
  return false;
}

}  // namespace

const char* release_system_word(release_system system) {
  return system == release_system::windows_x64 ? "windows" : "linux";
}

std::string_view asset_file_name(std::string_view url) {
  // The query is cut off before the last slash is looked for, so a slash inside it does not count:
  // "a/b.zip?x=/c" gives "b.zip".
  const std::size_t end = url.find_first_of("?#");
  if (end != std::string_view::npos) url = url.substr(0, end);
  const std::size_t slash = url.rfind('/');
  return slash == std::string_view::npos ? url : url.substr(slash + 1);
}

bool asset_names_system(std::string_view url, release_system system) {
  const std::string_view name = asset_file_name(url);
  const std::string_view word = release_system_word(system);
  // Adding on the left instead of subtracting on the right keeps a name shorter than the word from
  // wrapping; the loop then does not run.
  for (std::size_t at = 0; at + word.size() <= name.size(); ++at) {
    if (strncasecmp(name.data() + at, word.data(), word.size()) != 0) continue;
    // In "app-windows-x64.zip" the word stands between two '-' and counts; in "mywindows.zip" the
    // 'y' before it rules it out. The search goes on after such a miss, since a later occurrence
    // may still qualify.
    const bool starts = at == 0 || !is_word_char(name[at - 1]);
    const bool ends = at + word.size() == name.size() || !is_word_char(name[at + word.size()]);
    if (starts && ends) return true;
  }
  return false;
}

std::size_t choose_zip_asset(const std::vector<std::string_view>& zip_urls, release_system system) {
  for (std::size_t i = 0; i < zip_urls.size(); ++i)
    if (asset_names_system(zip_urls[i], system)) return i;
  // A lone "app.zip" is taken by either system, while a lone "app-linux.zip" gives no_asset to the
  // Windows build. With several archives and none naming the system nothing is guessed.
  if (zip_urls.size() == 1 && !names_another_system(zip_urls[0], system)) return 0;
  return no_asset;
}

bool is_system_executable_name(std::string_view name, release_system system) {
  if (system == release_system::windows_x64)
    return ends_with_nocase(name, "VantorrCorvaneArcadeRE.exe") || ends_with_nocase(name, "CorvaneTrilogy.exe");
  const std::size_t slash = name.rfind('/');
  return (slash == std::string_view::npos ? name : name.substr(slash + 1)) == "VantorrCorvaneArcadeRE";
}
