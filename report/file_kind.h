// Which kind of file some bytes are, for commands that take either kind or
// must refuse the other one.
#pragma once

#include <string>
#include <string_view>

enum class FileKind { kCompiledLevel, kDescription, kNeither };

FileKind KindOfFile(std::string_view bytes);

// Whether a command that takes either kind reads the file as a compiled level:
// what starts as one, and a file of neither kind whose name ends in .lvb (so
// it is said to be damaged); anything else is read as a description.
bool ReadAsCompiledLevel(std::string_view bytes, const std::string& path);
