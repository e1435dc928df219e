// What the editor features ask of the format's rule table beyond what it
// answers itself: help for a numbered wave key, and what a value takes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/format_rules.h"

// The rule's help, with a wave key's numbers put in.
std::u16string KeyHelp(const KeyAt& key);

// The fixed words a key takes (是 and 否, 导向蓟线), GBK.
std::vector<std::string_view> WordsFor(const KeyRule& rule);
// A comma-separated list of names.
bool IsList(const KeyRule& rule);
