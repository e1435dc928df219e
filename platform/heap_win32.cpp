#include "platform/heap.h"

// The Windows heap keeps what it can reuse on its own.
void KeepFreedMemoryForReuse() {}
