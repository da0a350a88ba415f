// Which release download belongs to which build: the ZIP asset a build takes from a release, and
// the name of its executable inside the archive.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// The systems a release carries a download for, each named by a word in the asset's file name
// ("VantorrCorvaneArcadeRE-1.9-windows-x64.zip", "VantorrCorvaneArcadeRE-1.9-linux-x86_64.zip").
enum class release_system { linux_x86_64, windows_x64 };

#ifdef _WIN32
inline constexpr release_system this_release_system = release_system::windows_x64;
#else
inline constexpr release_system this_release_system = release_system::linux_x86_64;
#endif

// "linux" or "windows".
const char* release_system_word(release_system system);

// The file name an asset address ends with: the text after its last '/', before any '?' or '#'.
std::string_view asset_file_name(std::string_view url);

// True when the address's file name holds the system's word, without regard to case, as a word
// of its own (between the ends of the name and characters other than letters and digits).
bool asset_names_system(std::string_view url, release_system system);

inline constexpr std::size_t no_asset = static_cast<std::size_t>(-1);

// Among the release's ZIP asset addresses (in document order), the index of the one the build for
// system downloads: the first whose name names that system; else, when the release has only one
// ZIP, that one, unless it names another system; else no_asset.
std::size_t choose_zip_asset(const std::vector<std::string_view>& zip_urls, release_system system);

// True when an archive member's name is the executable of system: on Linux a member whose last
// path part is exactly "VantorrCorvaneArcadeRE"; on Windows one whose name ends, without regard
// to case, in "VantorrCorvaneArcadeRE.exe" or "CorvaneTrilogy.exe" (in any folder).
bool is_system_executable_name(std::string_view name, release_system system);
