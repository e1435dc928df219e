// Why a write failed, in the dialogue's words (GBK).
#pragma once

#include <string_view>

#include "platform/output_file.h"

namespace reasons {
// Each text is only the tail of a sentence: Converse prints it after kCannotWriteBecause, may add
// the system's words in parentheses, and ends the line itself, so none carries a line feed. A
// Chinese character takes two bytes here, so these four make eight. A \x escape takes in every hex
// digit after it: ASCII text starting with one, as "DIY" does, needs a literal of its own.
inline constexpr std::string_view kEmptyPath = "\xC2\xB7\xBE\xB6\xCE\xAA\xBF\xD5";                 // 路径为空
inline constexpr std::string_view kNoFolder = "\xCE\xC4\xBC\xFE\xBC\xD0\xB2\xBB\xB4\xE6\xD4\xDA";  // 文件夹不存在
inline constexpr std::string_view kIsFolder =
    "\xD5\xE2\xCA\xC7\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0";  // 这是一个文件夹
inline constexpr std::string_view kNoPermission = "\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\xC8\xA8\xCF\xDE";  // 没有写入权限
inline constexpr std::string_view kDiskFull = "\xB4\xC5\xC5\xCC\xBF\xD5\xBC\xE4\xB2\xBB\xD7\xE3";  // 磁盘空间不足
// Not the message for CompileFailure's own kTooLarge: Converse answers that with
// messages::kLevelTooLarge and never asks for a reason.
inline constexpr std::string_view kTooLarge = "\xCE\xC4\xBC\xFE\xB9\xFD\xB4\xF3";                  // 文件过大
inline constexpr std::string_view kNotAFolder =
    "\xC2\xB7\xBE\xB6\xD6\xD0\xD3\xD0\xD2\xBB\xBC\xB6\xB2\xBB\xCA\xC7\xCE\xC4\xBC\xFE\xBC"
    "\xD0";  // 路径中有一级不是文件夹
inline constexpr std::string_view kReadOnly =
    "\xCE\xC4\xBC\xFE\xCF\xB5\xCD\xB3\xCA\xC7\xD6\xBB\xB6\xC1\xB5\xC4";                  // 文件系统是只读的
inline constexpr std::string_view kNameTooLong = "\xC2\xB7\xBE\xB6\xB9\xFD\xB3\xA4";     // 路径过长
inline constexpr std::string_view kExists = "\xCE\xC4\xBC\xFE\xD2\xD1\xB4\xE6\xD4\xDA";  // 文件已存在
inline constexpr std::string_view kLinkLoop =
    "\xB7\xFB\xBA\xC5\xC1\xB4\xBD\xD3\xD0\xCE\xB3\xC9\xC1\xCB\xD1\xAD\xBB\xB7";  // 符号链接形成了循环
inline constexpr std::string_view kForbiddenName =
    "\xCE\xC4\xBC\xFE\xC3\xFB\xD6\xD0\xD3\xD0\xCF\xB5\xCD\xB3\xB2\xBB\xD4\xCA\xD0\xED\xB5\xC4\xD7\xD6\xB7\xFB";  // 文件名中有系统不允许的字符
// What is no file to write into, refused before it is opened.
inline constexpr std::string_view kFifo =
    "\xD5\xE2\xCA\xC7\xD2\xBB\xB8\xF6\xC3\xFC\xC3\xFB\xB9\xDC\xB5\xC0";  // 这是一个命名管道
inline constexpr std::string_view kDevice = "\xD5\xE2\xCA\xC7\xD2\xBB\xB8\xF6\xC9\xE8\xB1\xB8";  // 这是一个设备
inline constexpr std::string_view kSocket =
    "\xD5\xE2\xCA\xC7\xD2\xBB\xB8\xF6\xCC\xD7\xBD\xD3\xD7\xD6";  // 这是一个套接字
// CON, NUL, AUX, PRN, COM1-9, LPT1-9 with any extension (Windows).
inline constexpr std::string_view kReservedName =
    "\xD5\xE2\xCA\xC7\xCF\xB5\xCD\xB3\xB1\xA3\xC1\xF4\xB5\xC4\xC9\xE8\xB1\xB8\xC3\xFB";  // 这是系统保留的设备名
// Says little alone; a non-empty systemError follows it in parentheses.
inline constexpr std::string_view kOther = "\xCF\xB5\xCD\xB3\xB4\xED\xCE\xF3";           // 系统错误

// The views point at string literals, so a caller may keep one for the whole run.
inline std::string_view Of(WriteFailure::Kind kind) {
  using K = WriteFailure::Kind;
  // With no default, a compiler that checks switches over enums can point out a kind added without
  // its text.
  switch (kind) {
    case K::kEmptyPath:
      return kEmptyPath;
    case K::kNoFolder:
      return kNoFolder;
    case K::kIsFolder:
      return kIsFolder;
    case K::kNoPermission:
      return kNoPermission;
    case K::kDiskFull:
      return kDiskFull;
    case K::kTooLarge:
      return kTooLarge;
    case K::kNotAFolder:
      return kNotAFolder;
    case K::kReadOnly:
      return kReadOnly;
    case K::kNameTooLong:
      return kNameTooLong;
    case K::kExists:
      return kExists;
    case K::kLinkLoop:
      return kLinkLoop;
    case K::kForbiddenName:
      return kForbiddenName;
    case K::kFifo:
      return kFifo;
    case K::kDevice:
      return kDevice;
    case K::kSocket:
      return kSocket;
    case K::kReservedName:
      return kReservedName;
    // Leaves the switch for the return below, which also serves a value that matches no case, so
    // every path returns a text.
    case K::kOther:
      break;
  }
  return kOther;
}
}  // namespace reasons
