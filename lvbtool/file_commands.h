// The commands that read a description or a compiled level: compile, dump, decompile, lint.
#pragma once

#include "lvbtool/invocation.h"

int RunCompile(const Invocation& call, ToolIo& io);
int RunDump(const Invocation& call, ToolIo& io);
int RunDecompile(const Invocation& call, ToolIo& io);
int RunLint(const Invocation& call, ToolIo& io);
