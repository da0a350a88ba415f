// Log writer: one time-stamped, levelled line per event, from any thread.
#pragma once

enum log_level { LOG_DEBUG = 0, LOG_INFO = 1, LOG_WARN = 2, LOG_ERROR = 3 };

// Opens (truncating) the log file; creates the lock on first use. 0 when open, -1 otherwise.
int log_open(const char* path);
// Closes the file and destroys the lock; nothing when the lock does not exist.
void log_close();
// Messages below this level are dropped (initially LOG_INFO).
void log_set_min_level(int level);

// The messages are C99 formats (%zu and friends) on every system; MinGW's plain printf checks
// the older Microsoft formats.
#ifdef __MINGW32__
#define CORVANE_PRINTF gnu_printf
#else
#define CORVANE_PRINTF printf
#endif

// Writes "[HH:MM:SS.mmm] [LEVEL] FILE:LINE FUNCTION: MESSAGE\n". FILE is cut after its last
// backslash or slash; a null file or function is written as "?". Messages are cut to 1023
// characters. Formatting happens outside the lock, the write and flush inside it.
void plat_log(int level, const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(CORVANE_PRINTF, 5, 6)));

// What the log shows beyond its file, set by the program's start: the title before console lines
// (initially "Corvane") and the message box of msg_box (initially none).
void log_set_title(const char* title);
void log_set_message_box(void (*show)(const char* caption, const char* text));

// Logs the message at ERROR like plat_log and prints it on standard error too, as
// "TITLE: MESSAGE" with the title set: for files the user named that cannot be written, which
// the run goes on without.
void plat_log_console(const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(CORVANE_PRINTF, 4, 5)));

// Logs "%s: %s" at ERROR from "msg_box", prints the same "CAPTION: TEXT" on standard error and
// shows a warning message box through the hook set, if any (the platform sets none for a turbo
// or hidden run).
void msg_box(const char* caption, const char* text);

#define LOG_AT(level, ...) plat_log((level), __FILE__, __LINE__, __func__, __VA_ARGS__)
#define LOG_INFO_F(...) LOG_AT(LOG_INFO, __VA_ARGS__)
#define LOG_WARN_F(...) LOG_AT(LOG_WARN, __VA_ARGS__)
#define LOG_ERROR_F(...) LOG_AT(LOG_ERROR, __VA_ARGS__)
#define LOG_ERROR_CONSOLE_F(...) plat_log_console(__FILE__, __LINE__, __func__, __VA_ARGS__)
