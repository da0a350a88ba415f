// Swapping a new executable in for the running one, with the previous one kept as "<exe>.old".
#pragma once

#include <string_view>

using rename_fn = int (*)(const char* from, const char* to);

// Creates path afresh (an existing file is replaced) and writes all of data to it, flushed to the
// disk; on Linux the file gets exactly mode (the umask does not take the run permission away), on
// Windows mode means nothing. False, with the reason logged and nothing left, otherwise.
bool write_new_file(const char* path, std::string_view data, unsigned mode);

// Writes data to "<exe_path>.new" (on Linux with the mode of the file at exe_path) and flushes it,
// deletes "<exe_path>.old", renames the executable to "<exe_path>.old" and "<exe_path>.new" to
// exe_path, renaming the old one back when that last step fails. "<exe_path>.new" is gone
// afterwards in every case. True when the new file took the executable's place; every failure is
// logged. rename_file is the rename used (tests put a failing one in; it reports its failure in
// errno on Linux, in the thread's last error on Windows). On Windows the running executable
// cannot be replaced but can be renamed, which is why it moves aside rather than being overwritten.
bool install_executable(const char* exe_path, std::string_view data, rename_fn rename_file = nullptr);

// Deletes "<exe_path>.old" left by an earlier update (the launcher does this at start). On Windows
// it waits up to two seconds for the previous launcher, whose image that file is, to end.
void remove_old_executable(const char* exe_path);
