// A description read once from its start to its end through one reused
// buffer. The wave section's zombies are compiled as they go by
// (wave_compile.h); of every other line, for a compile, only those a section
// reader can find are kept, as a small DescriptionFile of their own with the
// lines they stood on. Whatever the encoding (GBK, UTF-8 with or without a
// mark, UTF-16), a compile of it is what one of the whole file gives.
//
// Lint keeps every other line, and of the zombies' lines what the notes
// tell (wave_line_notes.h).
//
// In a zombie's value a GBK lead byte without its second byte is left as it
// stands, where the whole file reads it as '?': no read of a compile tells
// the two apart (a name holding either names nothing, a number ends at
// either). Kept lines read it as the whole file does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "description/description_file.h"
#include "description/read_description.h"
#include "description/wave_compile.h"
#include "description/wave_keys.h"
#include "description/wave_line_notes.h"
#include "platform/read_file.h"

class DescriptionStream final : public ChunkSink {
 public:
  static constexpr size_t kChunkBytes = size_t{1} << 20;
  enum class Keeping { kWhatReadersFind, kEveryLine };
  // `chunkBytes` is how much one read asks for (small in tests, so that
  // lines cross chunks).
  explicit DescriptionStream(size_t chunkBytes = kChunkBytes, Keeping keeping = Keeping::kWhatReadersFind);

  void Begin(uint64_t size) override;
  // Empty once lint must read the whole file anyway.
  std::span<char> Space() override;
  bool Took(size_t count) override;
  // After the last chunk: false when the file must be read again from its
  // start (it looked like UTF-8 and is not).
  bool End();

  // After End: what the section readers find, and the wave section.
  const DescriptionFile& Kept() const { return *kept; }
  WaveCompile& Waves() { return waves; }
  // Keeping every line: what the zombies' lines were.
  const WaveLineNotes* Notes() const { return notes ? &*notes : nullptr; }
  // The file's first bytes, to tell what kind of file it is.
  std::string_view Head() const { return head; }

 private:
  enum class Mode { kStart, kAscii, kGbk, kUtf8, kUtf8Mark, kUtf16LE, kUtf16BE };
  bool Wide() const { return mode == Mode::kUtf16LE || mode == Mode::kUtf16BE; }
  // The UTF-16 unit at `k` of the bytes at hand.
  char16_t Unit(size_t k) const {
    const auto a = static_cast<unsigned char>(raw[2 * k]), b = static_cast<unsigned char>(raw[2 * k + 1]);
    return static_cast<char16_t>(mode == Mode::kUtf16LE ? b << 8 | a : a << 8 | b);
  }
  bool DecideMark(bool atEnd);
  size_t CompleteLines();
  bool TakeLines(size_t end);
  template <typename Char>
  void Lines(std::basic_string_view<Char> text);
  template <typename Char>
  size_t WaveLines(std::basic_string_view<Char> text, size_t i);
  template <typename Char>
  void Header(std::basic_string_view<Char> text, size_t begin, size_t end, std::basic_string_view<Char> name);
  template <typename Char>
  void Entry(std::basic_string_view<Char> text, size_t lineBegin, size_t lineEnd, std::basic_string_view<Char> key,
             std::basic_string_view<Char> value);
  template <typename Char>
  void Keep(std::basic_string_view<Char> text, size_t begin, size_t end);
  // Inline in the loop of wave lines, as is WaveCompile::Add: a call saves
  // and restores registers for every zombie's line.
  template <typename Char>
  [[gnu::always_inline]] void WaveEntryFound(const wave_keys::Parts& parts, std::basic_string_view<Char> key,
                                             std::basic_string_view<Char> value);

  size_t chunkBytes;
  bool everyLine;
  std::vector<char> raw;  // bytes not yet taken, then room for the next read
  size_t carried = 0;     // of them, at its start
  size_t searched = 0;    // of those, the units known to hold no line end
  uint64_t taken = 0;     // bytes of this read of the file
  Mode mode = Mode::kStart;
  bool readAgain = false;  // the last read ended by asking for the file again, in `mode`
  bool stopped = false;    // lint wanted no more of it
  std::string head;
  std::u16string units;  // the text of a chunk of a decoded file
  std::string scratch;   // a decoded value in GBK

  uint32_t line = 1;  // of the line to come
  int section = -1;   // the section of SectionRules() the lines belong to, else -1
  int waveSection = -1;
  std::vector<bool> sectionSeen;
  std::vector<bool> keyKept;
  wave_keys::WavePart lastWavePart;
  WaveCompile waves;
  std::optional<WaveLineNotes> notes;

  std::string keptGbk;
  std::u16string keptUnits;
  std::vector<uint32_t> keptLines;
  std::optional<DescriptionFile> kept;
};

// Reads the regular file at `path` (bytes as typed) into `into`, or says why not.
std::optional<ReadFailure> StreamDescriptionFile(const std::string& path, DescriptionStream& into);
// As DescriptionFile::Open reads a path typed at a prompt: tried without
// quotes around it when it names nothing; what cannot be read reads as empty.
void StreamTypedDescriptionPath(const std::string& path, DescriptionStream& into);
// The same of bytes at hand (standard input, tests).
void StreamDescriptionBytes(std::string_view bytes, DescriptionStream& into);

// The section steps over a streamed description, as ReadDescription runs
// them over the whole file; a failure comes with the line of its key.
struct LocatedFailure {
  StepFailure failure;
  std::optional<uint32_t> line;
};
std::optional<LocatedFailure> ReadDescriptionStream(DescriptionStream& streamed, DescribedLevel& level);
