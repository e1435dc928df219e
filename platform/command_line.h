// What a command-line tool needs from the system beyond the dialogue's console.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The arguments after the program's name, as bytes: as given on POSIX, GBK on Windows.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Whether text for the terminal goes out as GBK (a GBK locale or console) rather than UTF-8.
// A Windows console it switches to UTF-8 is put back at exit.
bool TerminalShowsGbk();

// The text of an argument or path as bytes given by CommandLineArguments or typed:
// in the locale's encoding on POSIX, the held form on Windows.
std::u16string ArgumentText(std::string_view argument);

// Whether the system's own choice of language for a user's programs is English
// (Windows: the user's display language); false where the system has none.
bool SystemLanguageIsEnglish();

// An environment variable, if set.
std::optional<std::string> EnvironmentVariable(const char* name);

// Writes bytes to standard output or standard error, unchanged; false if not all of them went out.
bool WriteOut(std::string_view bytes);
bool WriteErr(std::string_view bytes);
