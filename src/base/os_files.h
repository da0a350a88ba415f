// The few file and clock calls that differ between Linux and Windows.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>

// Pushes a written stream's bytes to the disk (after fflush). True on success.
bool sync_file(std::FILE* f);
// Renames from over to, replacing an existing file. True on success; errno tells why not.
bool replace_file(const char* from, const char* to);
// The errno a failed file creation at path reports: Windows says EACCES where the path is a
// folder, which becomes EISDIR as elsewhere, so the messages are the same on every system.
int creation_error(const char* path, int error);
// True for a path that names its place from the root: "/..." everywhere; on Windows also a
// drive ("C:/...", "C:\\...") or a share ("\\\\server\\...").
bool is_full_path(const char* path);
// The local time of a calendar time.
std::tm local_time(std::time_t seconds);
// Writes the running executable's full path, with '/' separators, into buffer (size bytes with
// its terminator). Returns its length, or 0 when it is unknown or does not fit.
std::size_t running_exe_path(char* buffer, std::size_t size);
