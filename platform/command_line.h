// What a command-line tool needs from the system beyond the dialogue's console.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The arguments after the program's name, as bytes: as given on POSIX, GBK on Windows.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Whether text for the terminal goes out as GBK (a GBK locale, or output
// redirected under a Chinese Windows console) rather than UTF-8.
bool TerminalShowsGbk();

// The text of an argument or path as bytes given by CommandLineArguments or typed:
// in the locale's encoding on POSIX, the held form on Windows.
std::u16string ArgumentText(std::string_view argument);

// Whether the system's own choice of language for a user's programs is English
// (Windows: the user's display language); false where the system has none.
bool SystemLanguageIsEnglish();

// Whether the console window was opened for this program alone (Windows: a
// double click, a file dropped onto it), and so closes the moment it ends.
bool ConsoleClosesWithProgram();

// An environment variable, if set.
std::optional<std::string> EnvironmentVariable(const char* name);

// Writes bytes to standard output or standard error, unchanged (a Windows
// console is given the characters they encode); false if not all of them went out.
bool WriteOut(std::string_view bytes);
bool WriteErr(std::string_view bytes);
