// A file given in place of a command, as Windows gives a file dropped onto
// lvbtool.exe: shown as its kind asks.
#pragma once

#include <string>

#include "lvbtool/tool_io.h"

// Whether `path` names a file that can be read (and so is shown, not taken for a command).
bool IsReadableFile(const std::string& path);

// A compiled level: its dump. A description: lint's findings, then, when it
// compiles, the summary of its level.
int ShowDroppedFile(const std::string& path, ToolIo& io);
