// Argument vectors as one text: for the log, and as the single command line a Windows process
// receives (which its C runtime splits again).
#pragma once

#include <string>
#include <vector>

// The arguments as one line for the log: separated by blanks, those with blanks in quotes.
std::string argument_text(const std::vector<std::string>& arguments);

// The command line that a Windows C runtime (and CommandLineToArgvW) splits back into exactly
// program followed by arguments: the program in quotes, each argument bare when it holds no
// blank, tab, line break or quote and is not empty, else in quotes with every quote escaped and
// the backslashes before a quote or the closing quote doubled.
std::string windows_command_line(const std::string& program, const std::vector<std::string>& arguments);
