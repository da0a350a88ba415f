// Text between the program's narrow strings and the wide Windows calls. Narrow paths are in the
// system's code page on Windows, as GetModuleFileNameA and fopen give and take them, so the wide
// calls here see the same files; error codes become the system's message.
#pragma once

#include <string>

// The text in UTF-16 (code page conversion); empty for a null or empty text.
std::wstring system_wide(const char* text);
// UTF-8 text (addresses) in UTF-16; empty for a null or empty text or one that is not UTF-8.
std::wstring utf8_wide(const char* text);
// The system's message for an error code with the code itself, e.g. "Access denied. (error 5)".
std::string system_error_text(unsigned long error);
