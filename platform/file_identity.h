// Whether two paths reach one file, so that no command replaces what it reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One file however it is reached: device and inode (on Windows the volume
// and file index, which also makes B.INI the same file as b.ini). A volume
// of 0 is one the system did not tell (Wine's redirected standard streams):
// then the file alone decides.
struct FileIdentity {
  uint64_t volume = 0, file = 0;
  friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.file == b.file && (a.volume == b.volume || a.volume == 0 || b.volume == 0);
  }
};

// The identity of the existing file `path` (bytes as typed) names, its links followed.
std::optional<FileIdentity> IdentityOfFile(const std::string& path);

enum class StandardStream { kInput, kOutput };
// The identity of the file standard input or output is redirected to, when
// it is a file (not a terminal or a pipe): `tool - < a.ini`, `tool >> a.ini`.
std::optional<FileIdentity> IdentityOfStream(StandardStream stream);

// True when both paths name an existing file and it is the same one: the same
// path spelled two ways, or one file reached through a symbolic or a hard link.
bool SameFile(const std::string& a, const std::string& b);
