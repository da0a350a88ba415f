// The project page button: the address from the settings opened in the desktop's browser.
#pragma once

// True for an https:// address with something after the scheme and no blanks or control
// characters: only such an address is handed to the desktop's opener.
bool page_url_acceptable(const char* url);
// Hands the address to the desktop without waiting: on Linux `xdg-open URL` (found on PATH, an
// argument vector, never a shell, reaped in the background), on Windows the shell's "open" verb.
// 0 when started; 1 when the address is refused or the start fails (logged).
int open_page(const char* url);
