// The messages that end a run, in GBK; each ends with a line feed.
#pragma once

#include <string>
#include <string_view>

namespace messages {
inline constexpr std::string_view kNoLevelName =
    "\xB1\xD8\xD0\xEB\xB6\xA8\xD2\xE5\xB9\xD8\xBF\xA8\xC3\xFB\n";  // 必须定义关卡名
inline constexpr std::string_view kNoAuthor =
    "\xB1\xD8\xD0\xEB\xB6\xA8\xD2\xE5\xD7\xF7\xD5\xDF\xC3\xFB\n";  // 必须定义作者名
inline constexpr std::string_view kNoDescription =
    "\xB1\xD8\xD0\xEB\xB6\xA8\xD2\xE5\xB9\xD8\xBF\xA8\xBC\xF2\xBD\xE9\n";  // 必须定义关卡简介
inline constexpr std::string_view kUnknownScene =
    "\xCE\xB4\xB6\xA8\xD2\xE5\xB5\xC4\xB1\xB3\xBE\xB0\xC3\xFB\n";  // 未定义的背景名
inline constexpr std::string_view kUnknownDifficulty =
    "\xCE\xB4\xB6\xA8\xD2\xE5\xB5\xC4\xC4\xD1\xB6\xC8\xC3\xFB\n";  // 未定义的难度名
inline constexpr std::string_view kTooManyWaves =
    "\xB2\xA8\xCA\xFD\xB2\xBB\xC4\xDC\xB4\xF3\xD3\xDA"
    "9999\n";  // 波数不能大于9999
inline constexpr std::string_view kUnknownZombie =
    "\xCE\xB4\xB6\xA8\xD2\xE5\xB5\xC4\xBD\xA9\xCA\xAC\n";  // 未定义的僵尸
// 编译后的关卡文件超过 256 MiB，无法写入
inline constexpr std::string_view kLevelTooLarge =
    "\xB1\xE0\xD2\xEB\xBA\xF3\xB5\xC4\xB9\xD8\xBF\xA8\xCE\xC4\xBC\xFE\xB3\xAC\xB9\xFD 256 MiB"
    "\xA3\xAC\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\n";
// 内存不足，无法完成编译
inline constexpr std::string_view kOutOfMemory =
    "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3\xA3\xAC\xCE\xDE\xB7\xA8\xCD\xEA\xB3\xC9\xB1\xE0\xD2\xEB\n";
}  // namespace messages

// Why a section step stopped the run.
struct StepFailure {
  std::string_view message;  // one of the messages above
  std::string_view section;  // the section of the key at fault (GBK)
  std::string key;           // the key at fault (GBK)
};

// A message as lvbtool shows it: UTF-16, without the line feed.
std::u16string MessageText(std::string_view message);

// What lvbtool says of it: the message and where the key is,
// 未定义的僵尸（[波数信息] 第1波僵尸1类型）.
std::u16string FailureText(const StepFailure& failure);
