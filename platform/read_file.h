// Reading a whole description file.
#pragma once

#include <optional>
#include <string>

// The bytes of the regular file at `path` (bytes as typed); nullopt when it
// is missing, unreadable, or not a regular file (a folder, device or pipe).
std::optional<std::string> ReadRegularFile(const std::string& path);
