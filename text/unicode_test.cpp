#include "text/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every sequence of three bytes that starts like one, against the rules of
// UTF-8 written out: continuation bytes, no overlong form, no surrogate.
TEST(UnicodeTest, EveryThreeByteSequenceDecodesByTheRules) {
  for (int b0 = 0xE0; b0 <= 0xEF; ++b0) {
    for (int b1 = 0x00; b1 <= 0xFF; ++b1) {
      for (const int b2 : {0x00, 0x41, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF}) {
        const std::string bytes{static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2)};
        const bool continued = (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80;
        const char32_t cp = static_cast<char32_t>((b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F));
        const bool valid = continued && cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
        const std::optional<std::u16string> strict = DecodeUtf8Strict(bytes);
        ASSERT_EQ(strict.has_value(), valid) << b0 << " " << b1 << " " << b2;
        if (valid) {
          ASSERT_EQ(*strict, std::u16string(1, static_cast<char16_t>(cp)));
          ASSERT_EQ(DecodeUtf8Lenient(bytes), *strict);
        } else {
          ASSERT_EQ(DecodeUtf8Lenient(bytes).front(), u'\uFFFD');
        }
      }
    }
  }
  EXPECT_FALSE(DecodeUtf8Strict("\xE4\xB8"));  // cut short at the end
  EXPECT_EQ(DecodeUtf8Lenient("\xE4\xB8"), u"\uFFFD\uFFFD");
}

TEST(UnicodeTest, NonAsciiUtf8IsTextThatIsNeitherAllAsciiNorMalformed) {
  EXPECT_FALSE(DecodeNonAsciiUtf8(""));
  EXPECT_FALSE(DecodeNonAsciiUtf8("[a]\nk=v\n"));
  EXPECT_EQ(DecodeUtf8Strict("[a]\nk=v\n"), u"[a]\nk=v\n");
  EXPECT_FALSE(DecodeNonAsciiUtf8("[\xB2\xA8\xCA\xFD\xD0\xC5\xCF\xA2]"));         // [波数信息] in GBK
  EXPECT_FALSE(DecodeNonAsciiUtf8("k=\xE6\xB3\xA2\nv=\xB2\xA8"));                 // good, then GBK
  EXPECT_EQ(DecodeNonAsciiUtf8("k=\xE6\xB3\xA2\xF0\x9F\x8E\xAE\n"), u"k=波🎮\n");  // 波🎮
}

}  // namespace
