// Where the program's files live.
#pragma once

// The longest path the program's fixed path buffers hold (without the terminator).
constexpr int max_path = 259;

// Directory of the running executable with its trailing '/', or "" when it cannot be found.
const char* exe_dir();
// Overrides exe_dir() (tests run the shell against a folder of their own).
void set_exe_dir(const char* dir);
// Full path of the running executable, or "" when it cannot be found.
const char* exe_path();
// Overrides exe_path() and, from it, exe_dir() (tests start the launcher as another program).
void set_exe_path(const char* path);
