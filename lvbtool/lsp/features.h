// The answers to the editor's questions about an open description; each is
// implemented in a file of its own.
#pragma once

#include "report/json.h"
#include "lvbtool/lsp/open_description.h"

// A CompletionList for the position: section names after '[', the keys of
// the section at a line's start, the names or words a key takes after '='.
Json Completion(const OpenDescription& description, Position position, PositionEncoding encoding);

// A Hover for the position (null when there is nothing to say): a name's
// kind, id and aliases; a key's meaning, default and limits; a section's keys.
Json Hover(const OpenDescription& description, Position position, PositionEncoding encoding);

// The sections and, inside 波数信息, each wave: DocumentSymbol[] when the
// client takes a tree, else SymbolInformation[] for `uri`.
Json DocumentSymbols(const OpenDescription& description, bool hierarchical, const std::string& uri,
                     PositionEncoding encoding);

// A FoldingRange[] of every section and, inside 波数信息, every wave that
// spans more than one line.
Json FoldingRanges(const OpenDescription& description);

// An InlayHint[] for the lines of [firstLine, lastLine] (at most a few
// thousand): what the compiler reads where the text does not say it, the id
// of a name, the zombies a wave reads (on its first line), a number read
// otherwise than it is written.
Json InlayHints(const OpenDescription& description, size_t firstLine, size_t lastLine, PositionEncoding encoding);
