#include "platform/heap.h"

// The Windows heap keeps what it can reuse on its own.
void KeepFreedMemoryForReuse() {}

// Windows fills a buffer's pages as fast on its own.
void PreparePagesForWriting(void*, size_t) {}
