// The program's version and how two version texts compare.
#pragma once

// This program's version (program_version), as the menu, the user agent and the update check
// show it; it lives with the shell, which prints it for --version.
#include "shell/program_name.h"

// True when version text a is newer than b. Each reads as major.minor.patch ("%d.%d.%d"); missing
// parts count as 0, so "1.10" is 1.10.0 and newer than "1.9".
bool version_newer(const char* a, const char* b);
// The start-up check of version_newer: 1.10 > 1.2, 1.0 not > 1.0, 2.0 > 1.9. False, with
// "version compare is broken" logged at ERROR, when one of them fails.
bool version_compare_works();
