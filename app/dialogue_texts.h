// What the dialogue itself prints, in GBK.
#pragma once

#include <string_view>

#include "project_version.h"

namespace dialogue {
inline constexpr std::string_view kDescriptionPrompt =
    "\xC7\xEB\xCA\xE4\xC8\xEB"
    "DIY"
    "\xCE\xC4\xBC\xFE\xB5\xC4\xC2\xB7\xBE\xB6\xA3\xBA";  // 请输入DIY文件的路径：
inline constexpr std::string_view kOutputPrompt =
    "\xC7\xEB\xCA\xE4\xC8\xEB\xB1\xE0\xD2\xEB\xBA\xF3\xB5\xC4"
    "lvb"
    "\xCE\xC4\xBC\xFE\xB5\xC4\xB1\xA3\xB4\xE6\xC2\xB7\xBE\xB6\xA3\xBA";  // 请输入编译后的lvb文件的保存路径：
inline constexpr std::string_view kPressAnyKey =
    "\xC7\xEB\xB0\xB4\xC8\xCE\xD2\xE2\xBC\xFC\xBC\xCC\xD0\xF8. . .";  // 请按任意键继续. . .
// 无法写入“<path>”：<reason>
inline constexpr std::string_view kCannotWrite = "\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xA1\xB0";  // 无法写入“
inline constexpr std::string_view kCannotWriteBecause = "\xA1\xB1\xA3\xBA";                   // ”：
// After a write failure where the answer went on after a blank. The English
// quotes are named: the author who typed “…” believes they typed double quotes.
inline constexpr std::string_view kQuoteAPathWithSpaces =
    "\xC2\xB7\xBE\xB6\xD6\xD0\xD3\xD0\xBF\xD5\xB8\xF1\xCA\xB1\xA3\xAC\xC7\xEB\xB0\xD1\xD5\xFB\xB8\xF6\xC2\xB7\xBE\xB6"
    "\xB7\xC5\xD4\xDA\xD3\xA2\xCE\xC4\xCB\xAB\xD2\xFD\xBA\xC5 \"\xA1\xAD\" "
    "\xD6\xD0\xA3\xAC\xBB\xF2\xB0\xD1\xCE\xC4\xBC\xFE"
    "\xCD\xCF\xBD\xF8\xD5\xE2\xB8\xF6\xB4\xB0\xBF\xDA\xA1\xA3\n";  // 路径中有空格时，请把整个路径放在英文双引号 "…"
                                                                   // 中，或把文件拖进这个窗口。
// Given the description's own path to save to: nothing is written.
inline constexpr std::string_view kOutputIsTheDescription =
    "\xB1\xA3\xB4\xE6\xC2\xB7\xBE\xB6\xBE\xCD\xCA\xC7"
    "DIY"
    "\xCE\xC4\xBC\xFE\xB1\xBE\xC9\xED\xA3\xAC\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\n";  // 保存路径就是DIY文件本身，没有写入
// Answers read from a file (diy2lvb < answers.txt) that the saving path names: an input of the run is kept.
inline constexpr std::string_view kOutputIsTheAnswers =
    "\xB1\xA3\xB4\xE6\xC2\xB7\xBE\xB6\xBE\xCD\xCA\xC7\xB1\xEA\xD7\xBC\xCA\xE4\xC8"
    "\xEB\xB6\xC1\xB5\xC4\xCE\xC4\xBC\xFE\xA3\xAC\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\n";  // 保存路径就是标准输入读的文件，没有写入
// diy2lvb --version: the same words as lvbtool's.
inline constexpr std::string_view kVersion = "diy2lvb " DIY2LVB_VERSION " (compiled level version 0.16j)\n";
// diy2lvb --help.
inline constexpr std::string_view kUsage =
    "\xD3\xC3\xB7\xA8\xA3\xBA"
    "diy2lvb [DIY\xCE\xC4\xBC\xFE]\n\xB2\xBB\xB4\xF8\xB2\xCE\xCA\xFD\xCA\xB1\xCF\xC8\xCE\xCA"
    "DIY\xCE\xC4\xBC\xFE\xB5\xC4\xC2\xB7\xBE\xB6\xA3\xAC\xD4\xD9\xCE\xCA\xB1\xA3\xB4\xE6\xC2\xB7\xBE\xB6\xA3\xBB\xB8"
    "\xF8\xB3\xF6"
    "DIY\xCE\xC4\xBC\xFE\xA3\xA8\xBB\xF2\xB0\xD1\xCB\xFC\xCD\xCF\xB5\xBD diy2lvb.exe "
    "\xC9\xCF\xA3\xA9\xCA\xB1\xD6\xB1\xBD\xD3\xCE\xCA\xB1\xA3\xB4\xE6\xC2\xB7\xBE\xB6\xA1\xA3\n";  // 用法：diy2lvb
                                                                                                   // [DIY文件]\n不带参数时先问DIY文件的路径，再问保存路径；给出DIY文件（或把它拖到
                                                                                                   // diy2lvb.exe
                                                                                                   // 上）时直接问保存路径。\n
// An existing file at the saving path reads as a description: it is kept.
inline constexpr std::string_view kOutputIsADescription =
    "\xB1\xA3\xB4\xE6\xC2\xB7\xBE\xB6\xC9\xCF\xCA\xC7\xD2\xBB\xB8\xF6\xC3\xE8\xCA\xF6\xCE\xC4\xBC\xFE\xA3\xAC"
    "\xC3\xBB\xD3\xD0\xCC\xE6\xBB\xBB\xCB\xFC\n";  // 保存路径上是一个描述文件，没有替换它
}  // namespace dialogue
