// Standard input as raw bytes, unbuffered, for a protocol that counts them
// (no newline translation on any system); WriteOut writes them out as raw.
#pragma once

#include <cstddef>
#include <string_view>

// Reads what is there, up to `size` bytes, waiting for at least one; 0 at the
// end of input or on an error.
size_t ReadStandardInputChunk(char* buffer, size_t size);

// Whether a read of standard input would return at once (bytes, or its end),
// so that a reader can take all that has come before it works on any of it.
// False where that cannot be told.
bool StandardInputWaiting();
