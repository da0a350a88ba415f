// The project page button: the address from the settings opened in the desktop's browser.
#pragma once

// True for an https:// address with something after the scheme and no blanks or control
// characters: only such an address is handed to the desktop's opener.
bool page_url_acceptable(const char* url);
// Starts `xdg-open URL` (found on PATH, an argument vector, never a shell) without waiting for it;
// it is reaped in the background. 0 when started; 1 when the address is refused or the start
// fails (logged).
int open_page(const char* url);
