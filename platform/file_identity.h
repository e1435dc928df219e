// Whether two paths reach one file, so that no command replaces what it reads.
#pragma once

#include <string>

// True when both paths (bytes as typed) name an existing file and it is the
// same one: the same path spelled two ways, or one file reached through a
// symbolic or a hard link (device and inode; on Windows the volume and file
// index, which also makes B.INI the same file as b.ini).
bool SameFile(const std::string& a, const std::string& b);
