// Writing a whole file so that an existing one is never left half-written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Writes `size` bytes to `path` (bytes as typed). A regular file is written
// beside its destination and renamed over it once complete; a device or pipe
// is written directly. Returns the reason in GBK when it fails, in which case
// nothing is left behind and an existing file is unchanged.
std::optional<std::string> WriteWholeFile(const std::string& path, const uint8_t* data, size_t size);
