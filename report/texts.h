// Every text the tools show a person, once per language: the ids here, the
// words in texts_zh.cpp and texts_en.cpp. "{1}", "{2}"... in a text stand for
// its arguments, in whatever order the language needs them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

enum class Language : uint8_t { kChinese, kEnglish };

enum class Text : uint16_t {
  // --help
  kHelpGeneralUsage,
  kHelpFooter,
  kHelpCommandUsage,
  kHelpOptionsWord,
  kHelpOptionsHeading,
  kHelpHelpOption,
  kHelpCompile,
  kHelpCompileOutput,
  kHelpCompileTimestamp,
  kHelpCompileForce,
  kHelpDump,
  kHelpDumpJson,
  kHelpDecompile,
  kHelpDecompileOutput,
  kHelpDecompileForce,
  kHelpDecompileIgnoreChecksum,
  kHelpLint,
  kHelpNames,
  kHelpChart,
  kHelpChartOutput,
  kHelpChartForce,
  kHelpLsp,
  kHelpLspStdio,
  // Usage errors
  kUsageError,
  kNoCommand,
  kUnknownCommand,
  kUnknownOption,
  kUnknownOptionOf,
  kOptionTakesNoValue,
  kOptionNeedsValue,
  kNeedsOperand,
  kArgumentWord,
  kTakesNoArgument,
  kTakesAtMost,
  kOutputNamesOneFile,
  kStandardInputOnce,
  kNotSeconds,
  kNamesTakesOneOf,
  // Files
  kStandardInput,
  kStandardOutput,
  kOutputCut,
  kCannotRead,
  kCannotWrite,
  kReadEmptyPath,
  kReadNotFound,
  kReadNotAFolder,
  kReadIsFolder,
  kReadNotRegular,
  kReadNoPermission,
  kReadInUse,
  kReadForbiddenName,
  kReadNameTooLong,
  kReadTooLarge,
  kReadChanged,
  kReadOther,
  kWriteEmptyPath,
  kWriteNoFolder,
  kWriteIsFolder,
  kWriteNoPermission,
  kWriteDiskFull,
  kWriteTooLarge,
  kWriteNotAFolder,
  kWriteReadOnly,
  kWriteNameTooLong,
  kWriteExists,
  kWriteLinkLoop,
  kWriteForbiddenName,
  kWriteFifo,
  kWriteDevice,
  kWriteSocket,
  kWriteReservedName,
  kWriteOther,
  kOutputIsInput,
  kOutputIsAnotherInput,
  kStandardOutputIsInput,
  kNotADescription,
  kNotALevel,
  kNotALevelAtAll,
  kUnreadableLevel,
  kIgnoreChecksumHint,
  kCannotDecompile,
  kRecoverHint,
  kRecoveryNotes,
  kDescriptionExists,
  kDescriptionKept,
  kWrittenAsUtf8,
  kFindings,
  kFindingsAndUnread,
  kNoWaveChart,
  kPressAnyKey,
  // dump and the summary
  kLabelled,
  kWithId,
  kListSeparator,
  kNone,
  kUnknownName,
  kTimeStamp,
  kChecksum,
  kChecksumValid,
  kChecksumInvalid,
  kLevelName,
  kVersionLabel,
  kDescription,
  kAuthor,
  kBasicBlock,
  kScene,
  kDifficulty,
  kRoute,
  kVoids,
  kWaveCount,
  kBonuses,
  kStartingSun,
  kWaveBlock,
  kWave,
  kZombieRow,
  kListEnd,
  kCardBlock,
  kSlotCount,
  kCardSwitches,
  kSlotCards,
  kBannedCards,
  kNotOwnedCards,
  kForcedCards,
  kOtherBlock,
  kDamage,
  kDamageAt,
  kDamaged,
  kChecksumWrong,
  kSummaryWaves,
  kSummaryWaveCounts,
  kSummaryChecksumRight,
  kSummaryChecksumWrong,
  kSummaryUnknown,
  kCount
};

// The language a command-line tool speaks, from the variables that choose the
// messages' language, first the one set and not empty of LANGUAGE (its first
// item), LC_ALL, LC_MESSAGES, LANG; with none of them, from the system's own
// choice (Windows: the user's display language). Chinese unless English is asked for.
struct LocaleChoice {
  std::string language, lcAll, lcMessages, lang;  // empty when not set
  bool systemIsEnglish = false;
};
Language LanguageOfLocale(const LocaleChoice& choice);

// The text of `id` as it stands, placeholders and all.
std::u16string_view TextOf(Language language, Text id);

// The text with its placeholders filled in.
std::u16string Say(Language language, Text id, std::initializer_list<std::u16string_view> args = {});

// One language's table: a row for every id, in the order of the enum.
struct TextRow {
  Text id;
  std::u16string_view text;
};
struct TextTable {
  const TextRow* rows;
  size_t size;
};
TextTable ChineseTexts();
TextTable EnglishTexts();
