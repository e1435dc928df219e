// A file given in place of a command, as Windows gives a file dropped onto
// lvbtool.exe: shown as its kind asks.
#pragma once

#include <string>
#include <vector>

#include "lvbtool/tool_io.h"

// Whether a word in place of a command is a file (and so is shown, not taken
// for a command): something of that name is there, or it reads as a path (a
// folder on the way, or a name ending in .ini or .lvb) that may be misspelt.
bool IsGivenAsAFile(const std::string& word);

// Each file in turn. A compiled level: its dump. A description: lint's
// findings, then, when it compiles, the summary of its level. Anything else,
// or a file that cannot be read, is said in words.
int ShowDroppedFiles(const std::vector<std::string>& paths, ToolIo& io);
