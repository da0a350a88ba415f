// The program's name and version: --version prints them, the launcher shows the version.
#pragma once

inline constexpr const char program_name[] = "VantorrCorvaneArcadeRE";
// The build setting CORVANE_VERSION (default 1.9), defined in the build tree.
extern const char program_version[];
// The same game without a display names itself.
inline constexpr const char headless_program_name[] = "corvane-headless";
