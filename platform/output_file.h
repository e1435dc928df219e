// Writing a whole file so that an existing one is never left half-written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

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

// Bytes that stay where they are until written.
struct OutputPiece {
  const void* data;
  size_t size;
};

// A file written in parts. A regular file is written beside its destination
// and put in place by Commit once complete. A path that names one of the
// process's open streams (/dev/stdout, /proc/self/fd/N) is written to that
// stream; a pipe, a device or a socket is refused before it is opened, and so
// is a name Windows keeps for a device. A symbolic link at `path` is kept and
// the file it names written (created when missing). An existing file is
// replaced only when the user may write it, and the new one takes its
// permissions (and, where the process may set them, its owner and group);
// with kKeep it is not replaced at all (kExists). When any step fails, or the
// file is destroyed uncommitted, nothing is left behind and an existing file
// is unchanged; nothing is left behind either when the run is ended by
// SIGINT, SIGTERM or SIGHUP (Windows: Ctrl+C, a closed console), and what a
// run ended by force leaves is removed by the next write to that folder.
class OutputFile {
 public:
  static std::variant<OutputFile, WriteFailure> Create(const std::string& path, IfExists ifExists = IfExists::kReplace);

  // Appends the pieces in order. After a failure nothing more is written and
  // Commit gives the same failure.
  std::optional<WriteFailure> Write(std::span<const OutputPiece> pieces);
  // Flushed to the disk and put in place; a stream is only written.
  std::optional<WriteFailure> Commit();
  // It writes one of the process's open streams, which takes back nothing written.
  bool Streams() const;

  OutputFile(OutputFile&&) noexcept;
  OutputFile& operator=(OutputFile&&) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  struct State;  // the system's own

 private:
  explicit OutputFile(std::unique_ptr<State> state);
  std::unique_ptr<State> state;
};

// A whole file from its pieces: Create, one Write, Commit.
std::optional<WriteFailure> WriteWholeFile(const std::string& path, std::span<const OutputPiece> pieces,
                                           IfExists ifExists = IfExists::kReplace);
// A whole file of `size` bytes (bytes as typed in `path`).
std::optional<WriteFailure> WriteWholeFile(const std::string& path, const uint8_t* data, size_t size,
                                           IfExists ifExists = IfExists::kReplace);
