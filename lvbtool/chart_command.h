// `lvbtool chart`: the wave chart of a compiled level or a description, as SVG.
#pragma once

#include "lvbtool/commands.h"

int RunChart(const Invocation& call, ToolIo& io);
