// What the dialogue itself prints, in GBK.
#pragma once

#include <string_view>

namespace dialogue {
inline constexpr std::string_view kDescriptionPrompt =
    "\xC7\xEB\xCA\xE4\xC8\xEB" "DIY" "\xCE\xC4\xBC\xFE\xB5\xC4\xC2\xB7\xBE\xB6\xA3\xBA";  // 请输入DIY文件的路径：
inline constexpr std::string_view kOutputPrompt =
    "\xC7\xEB\xCA\xE4\xC8\xEB\xB1\xE0\xD2\xEB\xBA\xF3\xB5\xC4" "lvb"
    "\xCE\xC4\xBC\xFE\xB5\xC4\xB1\xA3\xB4\xE6\xC2\xB7\xBE\xB6\xA3\xBA";  // 请输入编译后的lvb文件的保存路径：
inline constexpr std::string_view kPressAnyKey =
    "\xC7\xEB\xB0\xB4\xC8\xCE\xD2\xE2\xBC\xFC\xBC\xCC\xD0\xF8. . .";  // 请按任意键继续. . .
// 无法写入“<path>”：<reason>
inline constexpr std::string_view kCannotWrite = "\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xA1\xB0";  // 无法写入“
inline constexpr std::string_view kCannotWriteBecause = "\xA1\xB1\xA3\xBA";               // ”：
}  // namespace dialogue
