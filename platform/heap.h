// How the process's heap gives memory back.
#pragma once

#include <cstddef>

// A long-running process that frees and takes again blocks of the same large
// sizes (the language server checking a level after each edit) keeps the
// memory it frees for the next time instead of returning it to the system:
// taking it back page by page cost the server about half of each check.
void KeepFreedMemoryForReuse();

// Makes the pages of [data, data + size) ready to be written, in one go:
// taken one fault at a time as they are first written, a buffer of many
// megabytes costs more in faults than in the writing. Only a hint.
void PreparePagesForWriting(void* data, size_t size);
