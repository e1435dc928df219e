// The language server on its own, for the recorded sessions until lvbtool's
// command table carries it.
#include "lvbtool/lsp/stdio_server.h"

int main() { return RunLanguageServerOnStandardStreams(); }
