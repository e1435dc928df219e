// What the section readers saw and how they read it, for tools that report on
// a description (lint). A compile passes no recorder.
#pragma once

#include <cstdint>
#include <string_view>

#include "description/format_rules.h"
#include "description/messages.h"

// One read of one key.
struct KeyRead {
  const KeyRule& rule;
  std::string_view key;    // as asked for (GBK): for wave keys, the whole key
  std::string_view value;  // as the read gave it (GBK); empty when the key is absent
  // What the record holds for it: a name's id (-1 for none), a switch's or an
  // integer's value; for texts and lists 0.
  int32_t stored = 0;
};

class ReadRecorder {
 public:
  virtual ~ReadRecorder() = default;
  // Every read, in reading order.
  virtual void Read(const KeyRead& read) = 0;
  // Each item of a list, after the read of the list: its plant id (-1 for
  // none), and whether it changed the record (false for items past the
  // slots or after the end of a mark list).
  virtual void ListItem(const KeyRead& read, int32_t index, std::string_view item, int32_t id, bool used) = 0;
  // A wave ended at `zombie`, whose type key was absent or empty.
  virtual void WaveEnded(int32_t wave, int32_t zombie) = 0;
  // A fault a compile stops at, after its read. True: read on as if the
  // value had been good, to find what else is wrong.
  virtual bool ReadOnAfter(const KeyRead& read, const StepFailure& failure) = 0;
};
