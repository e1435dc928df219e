// What stops a compile of a description, and what the compiler would ignore
// or read otherwise than it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "description/description_file.h"

// What a finding is about, so an editor can underline the right part of its line.
enum class LintTarget { kFile, kLine, kSectionName, kKey, kValue, kValueItem };

// What a finding tells, as a fact a front end can act on (a quick fix, a
// filter); its words are in `message` only.
enum class LintKind {
  kCompileFault,         // a compile stops here; the message starts with what compile says
  kLevelTooLarge,        // the compiled file would pass the format's limit
  kAbsentKey,            // a key left out or empty, read as its default
  kNotTheWord,           // a switch or the route that is none of its words: read as not written
  kNotANumber,           // an integer with other characters, read as its leading number
  kNumberOutOfRange,     // an integer past 32 bits, read wrapped
  kMeaninglessNumber,    // an integer below the least that means anything
  kUnknownSlotPlant,     // a slot whose name is no plant: the slot stays empty
  kSlotsPastLast,        // slot names past the last slot, ignored
  kListEnded,            // a card list ends at a name that is no plant; the rest is dropped
  kEntryBeforeSections,  // entries above the first section header
  kRepeatedSection,      // a section of a name that came before: ignored
  kUnknownSection,
  kNameInUtf8,   // a section or key name written in UTF-8 in a file read as GBK
  kRepeatedKey,  // a key its section had before: ignored
  kUnknownKey,
  kKeyOfAnotherSection,
  kZombieNotRead,   // past a zombie without a type, so its wave ended before it
  kWavesPastCount,  // waves past the wave count
  kValueCut,        // a value longer than a read returns
  kWrongEncoding,   // the text is not read in the encoding it was written in
  kRecovered,       // a recovery note of decompile: there the level differs from the file it came from
};

struct LintFinding {
  uint32_t line;  // 1-based; 0 for the file as a whole
  LintKind kind = LintKind::kCompileFault;
  bool stopsCompile = false;  // compile refuses the file for this
  LintTarget target = LintTarget::kLine;
  int32_t item = -1;          // kValueItem: 0-based index of the comma-separated item
  std::u16string message;     // exactly what `lvbtool lint` prints after the location
  std::u16string suggestion;  // nearest known name for an unknown name, else empty
  bool operator==(const LintFinding&) const = default;
};

// Findings in the order of the file's lines, those of the file as a whole
// first.
std::vector<LintFinding> LintDescription(const DescriptionFile& file);
// The same, keeping of the findings on the lines the first `keep` in file
// order (those of reads are all kept); `dropped` counts the rest. The first
// `keep` findings of the file are those LintDescription gives first.
// kReadersFirst runs the readers before the walk, as lint does whenever the
// walk cannot take the waves itself, to check that course against it; the
// findings are the same.
enum class LintCourse { kWalkTakesWaves, kReadersFirst };
std::vector<LintFinding> LintDescription(const DescriptionFile& file, size_t keep, size_t& dropped,
                                         LintCourse course = LintCourse::kWalkTakesWaves);

// Lint of a file as the compiler reads it: an encoding it would misread,
// alone, else what LintDescription finds. Streamed (LintStream) when it can
// be, else read whole (LintWholeFile).
std::vector<LintFinding> LintFile(FileBytes bytes);
std::vector<LintFinding> LintWholeFile(FileBytes bytes);

// The same of a file streamed keeping every line (description_stream.h),
// with LintDescription's `keep`; nothing when lint must read the whole file
// (zombies out of order, a misread encoding, a level at fault). Takes the
// stream's wave list.
class DescriptionStream;
std::optional<std::vector<LintFinding>> LintStream(DescriptionStream& streamed, size_t keep, size_t& dropped);
