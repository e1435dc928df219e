// Every name the compiler accepts, by kind, with its id and aliases.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "description/name_tables.h"

struct NameKind {
  std::string_view word;      // as the command takes it: "zombies"
  std::u16string_view title;  // the heading of its list
  const NameTable* table;
};

// The four kinds, in the order `lvbtool names` lists them.
const std::vector<NameKind>& NameKinds();

// A kind's list: its title, then each id on a line: the id, its name, the other names of the id.
std::u16string NamesListing(const NameKind& kind);
