// `lvbtool lsp`: the language server on standard input and output.
#pragma once

// Returns the exit status once the client says exit or closes the input.
int RunLanguageServerOnStandardStreams();
