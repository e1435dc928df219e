// The lines decompile writes where a recovered level differs from the file
// it was read from, which lint names. Such a line is an entry no read asks
// for: the description compiles as if it were not there.
#pragma once

#include <string_view>

inline constexpr std::u16string_view kRecoveryNoteMark = u";还原：";
