// Which kind of file some bytes are, for commands that take either kind or
// must refuse the other one.
#pragma once

#include <string>
#include <string_view>

enum class FileKind { kCompiledLevel, kDescription, kNeither };

FileKind KindOfFile(std::string_view bytes);

// What a command that takes either kind reads a file of neither kind as: a
// name ending in .lvb as a compiled level (so it is said to be damaged), any
// other as a description.
bool ReadAsCompiledLevel(FileKind kind, const std::string& path);
