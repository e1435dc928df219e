// Lint's findings placed on the characters they are about, and the quick
// fixes that replace an unknown name with the nearest known one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/json.h"
#include "report/lint.h"
#include "lvbtool/lsp/open_description.h"

struct PlacedFinding {
  size_t line;  // 0-based
  ByteSpan span;
  LintKind kind;
  int severity;
  std::u16string message;
  std::u16string suggestion;  // what a quick fix writes over the span; empty for none
  bool wholeFile = false;     // of no line: shown on the first
};

// Lint's findings in file order, the first `keep` of them (`unlisted` says
// how many more there are); alone, a warning if the text holds U+FFFD or the
// finding of an encoding the compiler would misread.
std::vector<PlacedFinding> PlaceFindings(const OpenDescription& description, size_t keep, size_t& unlisted);
// A diagnostic of the document as a whole, at its start.
Json FileDiagnostic(int severity, std::u16string_view message);
// The last diagnostic when findings were left out.
Json UnlistedDiagnostic(size_t count, size_t listed);

// The finding as the editor shows it: what the compiler never reads tagged
// unnecessary, a repeated key pointing at its first line.
Json DiagnosticJson(const OpenDescription& description, const PlacedFinding& finding, const std::string& uri,
                    PositionEncoding encoding);
// The line of the first entry of the key that `line` repeats, if it does.
std::optional<size_t> FirstOfRepeatedKey(const OpenDescription& description, size_t line);

// Quick fixes for the findings on the lines of [firstLine, lastLine], each
// tied to its finding by kind (code_actions.cpp): the nearest known name,
// the wave count raised or the waves past it dropped, a wave's zombies
// renumbered to close a gap, a repeated key or its first dropped, an absent
// integer key written with its default.
Json CodeActions(const OpenDescription& description, const std::vector<PlacedFinding>& findings, const std::string& uri,
                 size_t firstLine, size_t lastLine, PositionEncoding encoding);

// For a wave key's line: a wave inserted before that wave, or that wave
// removed, the waves after it renumbered and 关卡总波数 with them; the edits
// are made by ResolveWaveAction when the action is chosen.
Json WaveActions(const OpenDescription& description, size_t line, const std::string& uri);
Json ResolveWaveAction(const OpenDescription& description, Json action, const std::string& uri,
                       PositionEncoding encoding);
