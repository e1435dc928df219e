// The name a file being written has beside its destination until it is
// complete: its own pattern, so that a later run can tell the leftovers of a
// run that was killed from anything else in the folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::string_view kTemporaryPrefix = ".diy2lvb-";
inline constexpr std::string_view kTemporarySuffix = ".tmp";
inline constexpr size_t kTemporaryRandomLength = 6;
// Short and of one length: any output name the file system takes leaves room for it.
inline constexpr size_t kTemporaryNameLength =
    kTemporaryPrefix.size() + kTemporaryRandomLength + kTemporarySuffix.size();
inline constexpr std::string_view kTemporaryAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

// A fresh name; `next()` gives random numbers.
template <typename Random>
std::string FreshTemporaryName(Random next) {
  std::string name(kTemporaryPrefix);
  for (size_t i = 0; i < kTemporaryRandomLength; ++i)
    name += kTemporaryAlphabet[static_cast<size_t>(next() % kTemporaryAlphabet.size())];
  return name + std::string(kTemporarySuffix);
}

// Whether a file's name is one FreshTemporaryName gives.
inline bool IsTemporaryName(std::string_view name) {
  if (name.size() != kTemporaryNameLength || name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix ||
      name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix)
    return false;
  for (const char c : name.substr(kTemporaryPrefix.size(), kTemporaryRandomLength))
    if (kTemporaryAlphabet.find(c) == std::string_view::npos) return false;
  return true;
}
