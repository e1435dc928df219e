// One conversion: the dialogue, the section steps in their order, the failure path.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "description/read_description.h"
#include "platform/console.h"

// Everything one run holds: the two paths and what the section steps fill.
struct ConversionRun : DescribedLevel {
  std::string descriptionPath;
  std::string outputPath;
};

// The whole dialogue on `console`. Returns the process's exit status (always 0).
// Given `descriptionPath` (a file dropped onto the program, a shortcut's
// argument), that is the first answer: it is shown after the first prompt
// and the dialogue goes on to the second question.
int RunConversion(Console& console, const Clock& clock = SystemClock, const std::string* descriptionPath = nullptr);

// The program with its command-line arguments: none is the dialogue as it
// always was, --version the version, anything else the first answer.
int RunDiy2lvb(Console& console, const std::vector<std::string>& args, const Clock& clock = SystemClock);

// A line up to its line feed (a carriage return before it belongs to the line end).
std::string ReadLine(Console& console);
// One word after any white space; the rest of the line stays unread. A word
// that begins with a quote (", “ or ‘) runs to the closing one (or the line's
// end) and comes without its quotes: how a console gives a dragged path with
// spaces, and how the Chinese input method quotes one.
// `end`, if given, receives the byte that ended the word (-1: end of input).
std::string ReadWord(Console& console, int* end = nullptr);
