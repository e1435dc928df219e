// Section names, key names and fixed words of a description file, in GBK.
#pragma once

#include <string_view>

namespace keys {
// Sections.
inline constexpr std::string_view kFileInformation = "\xCE\xC4\xBC\xFE\xD0\xC5\xCF\xA2";   // 文件信息
// The names are spelled as hex escapes, so their bytes do not depend on the encoding of the source
// file. The trailing comment is the readable form; keep the two in step.
inline constexpr std::string_view kBasicInformation = "\xBB\xF9\xB4\xA1\xD0\xC5\xCF\xA2";  // 基础信息
inline constexpr std::string_view kWaveInformation = "\xB2\xA8\xCA\xFD\xD0\xC5\xCF\xA2";   // 波数信息
inline constexpr std::string_view kCardInformation = "\xBF\xA8\xC6\xAC\xD0\xC5\xCF\xA2";   // 卡片信息

// 文件信息
inline constexpr std::string_view kLevelName = "\xB9\xD8\xBF\xA8\xC3\xFB";            // 关卡名
inline constexpr std::string_view kAuthor = "\xD7\xF7\xD5\xDF\xC3\xFB";               // 作者名
inline constexpr std::string_view kDescription = "\xB9\xD8\xBF\xA8\xBC\xF2\xBD\xE9";  // 关卡简介

// 基础信息
inline constexpr std::string_view kScene = "\xB9\xD8\xBF\xA8\xB1\xB3\xBE\xB0";         // 关卡背景
inline constexpr std::string_view kDifficulty = "\xB9\xD8\xBF\xA8\xC4\xD1\xB6\xC8";    // 关卡难度
// Read like a switch: 导向蓟线 stores 0, while an absent key or any other text stores 1.
inline constexpr std::string_view kRoute = "\xCB\xF9\xD1\xA1\xC2\xB7\xCF\xDF";         // 所选路线
// The four void switches take effect only with 是, so an absent key leaves them off.
inline constexpr std::string_view kSlotVoid = "\xBF\xA8\xB2\xDB\xD0\xE9\xCE\xDE";      // 卡槽虚无
inline constexpr std::string_view kCartVoid = "\xCD\xC6\xB3\xB5\xD0\xE9\xCE\xDE";      // 推车虚无
inline constexpr std::string_view kSunVoid = "\xD1\xF4\xB9\xE2\xD0\xE9\xCE\xDE";       // 阳光虚无
inline constexpr std::string_view kBonusVoid = "\xBC\xD3\xB5\xE3\xD0\xE9\xCE\xDE";     // 加点虚无
inline constexpr std::string_view kSlotBonus = "\xBF\xA8\xB2\xDB\xBC\xD3\xB5\xE3";     // 卡槽加点
inline constexpr std::string_view kSunBonus = "\xD1\xF4\xB9\xE2\xBC\xD3\xB5\xE3";      // 阳光加点
inline constexpr std::string_view kCartBonus = "\xCD\xC6\xB3\xB5\xBC\xD3\xB5\xE3";     // 推车加点
inline constexpr std::string_view kPassiveBonus = "\xB1\xBB\xB6\xAF\xBC\xD3\xB5\xE3";  // 被动加点
inline constexpr std::string_view kActiveBonus = "\xD6\xF7\xB6\xAF\xBC\xD3\xB5\xE3";   // 主动加点
inline constexpr std::string_view kStartingSun = "\xBF\xAA\xCA\xBC\xD1\xF4\xB9\xE2";   // 开始阳光

// 波数信息
inline constexpr std::string_view kWaveCount = "\xB9\xD8\xBF\xA8\xD7\xDC\xB2\xA8\xCA\xFD";  // 关卡总波数
// A wave key is joined from 第, the wave, 波僵尸, the zombie and a suffix, as in 第3波僵尸12类型. The
// numbers have no leading zeros.
inline constexpr std::string_view kWavePrefix = "\xB5\xDA";                                 // 第
inline constexpr std::string_view kWaveZombie = "\xB2\xA8\xBD\xA9\xCA\xAC";                 // 波僵尸
// The two suffixes also stand as `key` in their rows of the rule table, where they are not
// complete keys. WaveZombieKey relies on the length of this one to cut it off.
inline constexpr std::string_view kTypeSuffix = "\xC0\xE0\xD0\xCD";                         // 类型
inline constexpr std::string_view kRowSuffix = "\xD0\xD0\xCA\xFD";                          // 行数

// 卡片信息
inline constexpr std::string_view kSlotCount = "\xBF\xA8\xB2\xDB\xCA\xFD\xC1\xBF";                    // 卡槽数量
// The name is a negation, and so is the stored value: 否 gives 0, an absent key gives 1.
inline constexpr std::string_view kNoCardSelection = "\xB2\xBB\xC6\xF4\xD3\xC3\xD1\xA1\xBF\xA8";      // 不启用选卡
inline constexpr std::string_view kNoZombiePreview = "\xB2\xBB\xD4\xA4\xC0\xC0\xBD\xA9\xCA\xAC";      // 不预览僵尸
inline constexpr std::string_view kSlotCards = "\xBF\xA8\xB2\xDB\xBF\xA8\xC6\xAC";                    // 卡槽卡片
inline constexpr std::string_view kBannedCards = "\xBD\xFB\xD3\xC3\xBF\xA8\xC6\xAC";                  // 禁用卡片
inline constexpr std::string_view kNotOwnedCards = "\xCE\xB4\xD3\xB5\xD3\xD0\xBF\xA8\xC6\xAC";        // 未拥有卡片
// Its list sets bytes to 1 over a fill of 0, whereas the two lists above clear bytes to 0 over a
// fill of 1.
inline constexpr std::string_view kForcedCards = "\xC7\xBF\xD6\xC6\xD0\xAF\xB4\xF8\xBF\xA8\xC6\xAC";  // 强制携带卡片

// Fixed words.
inline constexpr std::string_view kYes = "\xCA\xC7";                                  // 是
// Decides the value only for the two 不 switches of the card section. For the void switches it
// reads like any other text that is not 是.
inline constexpr std::string_view kNo = "\xB7\xF1";                                   // 否
inline constexpr std::string_view kGuidedRoute = "\xB5\xBC\xCF\xF2\xBC\xBB\xCF\xDF";  // 导向蓟线

// The line-break marker of 关卡简介.
inline constexpr std::u16string_view kLineBreakMarker = u"<br/>";
}  // namespace keys
