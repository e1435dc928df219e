// How the process's heap gives memory back.
#pragma once

// A long-running process that frees and takes again blocks of the same large
// sizes (the language server checking a level after each edit) keeps the
// memory it frees for the next time instead of returning it to the system:
// taking it back page by page cost the server about half of each check.
void KeepFreedMemoryForReuse();
