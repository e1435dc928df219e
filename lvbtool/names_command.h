// `lvbtool names`: every name the compiler accepts, with its id and aliases.
#pragma once

#include "lvbtool/invocation.h"

int RunNames(const Invocation& call, ToolIo& io);
