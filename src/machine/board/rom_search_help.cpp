// The folder searched and the demo sets' place, for the missing-ROM messages of both boards.
#include "machine/board/rom_search_help.h"

#include <filesystem>
#include <system_error>

#include "base/paths.h"

// Resolves the folder with std::filesystem::absolute in its error-code form, so an empty or
// unresolvable name is shown as it was given instead of throwing. The executable's folder is
// joined to "roms/" without a separator, so exe_dir has to end in one.
std::string rom_search_help(const char* romdir) {
  const std::string given = romdir ? romdir : "";
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(given), ec);
  const std::string searched = ec || given.empty() ? given : full.lexically_normal().generic_string();
  const std::string exe = exe_dir();
  const std::string demo = exe.empty() ? std::string() : " (" + exe + "roms/)";
  return "\n\nFolder searched: " + searched +
         "\nThe free demo sets come with the program in roms/ beside the executable" + demo +
         ": the 1983 set's loose images and the sequel's drv.zip.";
}
