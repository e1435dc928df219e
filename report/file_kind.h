// Which kind of file some bytes are, for commands that take either kind or
// must refuse the other one.
#pragma once

#include <string>
#include <string_view>

#include "description/description_file.h"

enum class FileKind { kCompiledLevel, kDescription, kNeither };

// A description is a text with a header of one of the four sections ([文件信息],
// [基础信息], [波数信息], [卡片信息]) in GBK, UTF-8 or UTF-16.
FileKind KindOfFile(std::string_view bytes);
// Whether a file read as a description is one: it has a header of one of the
// format's sections.
bool HasSectionHeader(const DescriptionFile& file);

// Whether the file at `path` exists and reads as a description: what an
// output must never replace unless asked to.
bool HoldsADescription(const std::string& path);

// Whether a command that takes either kind reads the file as a compiled level:
// what starts as one, and a file of neither kind whose name ends in .lvb (so
// it is said to be damaged); anything else is read as a description.
bool ReadAsCompiledLevel(std::string_view bytes, const std::string& path);
