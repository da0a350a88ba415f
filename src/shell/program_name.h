// The program's name and version: --version prints them, the launcher shows the version.
#pragma once

inline constexpr const char program_name[] = "VantorrCorvaneArcadeRE";
inline constexpr const char program_version[] = "1.9";
// The same game without a display names itself.
inline constexpr const char headless_program_name[] = "corvane-headless";
