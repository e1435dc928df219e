// Standard input as raw bytes, unbuffered, for a protocol that counts them
// (no newline translation on any system); WriteOut writes them out as raw.
#pragma once

#include <cstddef>
#include <string_view>

// Reads what is there, up to `size` bytes, waiting for at least one; 0 at the
// end of input or on an error.
size_t ReadStandardInputChunk(char* buffer, size_t size);
