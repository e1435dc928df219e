// The known names nearest to a name that is none of them, for a hint.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Edit distance over characters (UTF-16 units).
size_t EditDistance(std::u16string_view a, std::u16string_view b);

// The names of `known` (GBK) nearest to `written`, as UTF-16, in the order
// `known` lists them; none when even the nearest differs in more than about
// a third of its characters (at least one is always allowed).
std::vector<std::u16string> NearestNames(std::u16string_view written, const std::vector<std::string_view>& known);

// The names of `known` (GBK) that hold all of `written` in order, or that
// `written` holds all but one character of, in order: a key shortened or
// reworded as authors do (简介 or 关卡介绍 for 关卡简介, 总波数 for 关卡总波数).
// Those that share the most characters with it, at most three.
std::vector<std::u16string> NamesSharing(std::u16string_view written, const std::vector<std::string_view>& known);
