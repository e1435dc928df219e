// `lvbtool chart`: the wave chart of a compiled level or a description, as SVG.
#pragma once

#include "lvbtool/invocation.h"

int RunChart(const Invocation& call, ToolIo& io);
