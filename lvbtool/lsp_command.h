// `lvbtool lsp`: the language server on standard input and output.
#pragma once

#include "lvbtool/invocation.h"

// Returns once the client says exit or closes the input: 0 after a shutdown, else 1.
int RunLsp(const Invocation& call, ToolIo& io);
