// Writing a whole file so that an existing one is never left half-written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// What to do when the output already exists.
enum class IfExists { kReplace, kKeep };

// Why a write failed; the front ends put it into words.
struct WriteFailure {
  enum class Kind {
    kEmptyPath,
    kNoFolder,  // a folder on the way is missing
    kIsFolder,
    kNoPermission,
    kDiskFull,
    kTooLarge,
    kNotAFolder,  // a part of the path before the last is a file
    kReadOnly,    // the file system
    kNameTooLong,
    kExists,  // with IfExists::kKeep
    kLinkLoop,
    kForbiddenName,  // the system refuses the name itself
    // What is no file to write into, refused before it is opened.
    kFifo,
    kDevice,
    kSocket,
    kReservedName,  // Windows: CON, NUL, AUX, PRN, COM1-9, LPT1-9 with any extension
    kOther,
  } kind;
  std::string systemError;  // kOther: the system's own name for the error (its text or number)
};

// Writes `size` bytes to `path` (bytes as typed). A regular file is written
// beside its destination and put in place once complete. A path that names
// one of the process's open streams (/dev/stdout, /proc/self/fd/N) is written
// to that stream; a pipe, a device or a socket is refused before it is
// opened, and so is a name Windows keeps for a device. A symbolic link at `path` is kept and the file it names
// written (created when missing). An existing file is replaced only when the
// user may write it, and the new one takes its permissions (and, where the
// process may set them, its owner and group); with kKeep it is not replaced
// at all (kExists). Returns why when it fails, in which
// case nothing is left behind and an existing file is unchanged; nothing is
// left behind either when the run is ended by SIGINT, SIGTERM or SIGHUP, and
// what a run ended by force leaves is removed by the next write to that folder.
std::optional<WriteFailure> WriteWholeFile(const std::string& path, const uint8_t* data, size_t size,
                                           IfExists ifExists = IfExists::kReplace);
