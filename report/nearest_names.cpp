/*
 * Finds hints for a mistyped name in two ways. NearestNames ranks by EditDistance, which suits
 * typing slips; NamesSharing ranks by the length of the common subsequence, which suits shortened
 * or reworded names. Both widen the GBK names first, so that lengths and differences are counted
 * in characters and not in bytes, and both return only the best-scoring names, at most three.
 */
#include "report/nearest_names.h"

#include <algorithm>

#include "text/cp936.h"

size_t EditDistance(std::u16string_view a, std::u16string_view b) {
  // One row of the usual table is enough: before step i, row[j] is the distance from the first i -
  // 1 units of `a` to the first j of `b`.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // The value from before the overwrite is the next column's diagonal.
      diagonal = up;
    }
  }
  return row[b.size()];
}

std::vector<std::u16string> NearestNames(std::u16string_view written, const std::vector<std::string_view>& known) {
  constexpr size_t kMostShown = 3;
  struct Near {
    std::u16string name;
    size_t distance, sharedStart;
  };
  std::vector<Near> near;
  for (std::string_view gbk : known) {
    std::u16string name = AnsiToWide(gbk);
    const size_t distance = EditDistance(written, name);
    // The limit follows the known name's length: 4 units allow 1 edit, 7 allow 2. An exact match
    // is no hint.
    if (distance == 0 || distance > std::max<size_t>(1, name.size() / 3)) continue;
    if (std::any_of(near.begin(), near.end(), [&](const Near& n) { return n.name == name; })) continue;
    size_t shared = 0;
    while (shared < name.size() && shared < written.size() && name[shared] == written[shared]) ++shared;
    near.push_back({std::move(name), distance, shared});
  }
  // Of names as near, first those that begin as the written one does: an
  // author gets the start of a name right more often than its end.
  std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.sharedStart > b.sharedStart;
  });
  std::vector<std::u16string> out;
  for (const Near& n : near)
    if (n.distance == near[0].distance && out.size() < kMostShown) out.push_back(n.name);
  return out;
}

namespace {

// The length of the longest common subsequence.
size_t Shared(std::u16string_view a, std::u16string_view b) {
  std::vector<size_t> row(b.size() + 1, 0);
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = 0;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = a[i - 1] == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
      diagonal = up;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::u16string> NamesSharing(std::u16string_view written, const std::vector<std::string_view>& known) {
  constexpr size_t kMostShown = 3;
  std::vector<std::pair<std::u16string, size_t>> sharing;
  size_t most = 0;
  for (std::string_view gbk : known) {
    std::u16string name = AnsiToWide(gbk);
    const size_t shared = Shared(written, name);
    // 总波数 shares all its 3 units with 关卡总波数 and stays; 关卡介绍 shares 3 with 关卡简介, one short of the
    // whole name, and stays too. A single common unit is too little.
    if (shared < 2 || name == written || (shared < written.size() && shared + 1 < name.size())) continue;
    most = std::max(most, shared);
    sharing.emplace_back(std::move(name), shared);
  }
  std::vector<std::u16string> out;
  for (auto& [name, shared] : sharing)
    if (shared == most && out.size() < kMostShown) out.push_back(std::move(name));
  return out;
}
