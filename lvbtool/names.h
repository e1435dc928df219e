// `lvbtool names`: every name the compiler accepts, with its id and aliases.
#pragma once

#include <string_view>
#include <vector>

#include "description/name_tables.h"
#include "lvbtool/commands.h"

struct NameKind {
  std::string_view word;      // as the command takes it: "zombies"
  std::u16string_view title;  // the heading of its list
  const NameTable* table;
};

// The four kinds, in the order `lvbtool names` lists them.
const std::vector<NameKind>& NameKinds();

int RunNames(const Invocation& call, ToolIo& io);
