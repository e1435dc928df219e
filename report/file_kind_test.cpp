#include "report/file_kind.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// A description is told by a header of one of its four sections, in every
// encoding it is read in; another program's settings are none.
TEST(FileKindTest, ADescriptionIsATextWithOneOfTheFourSectionHeaders) {
  const std::u16string cards = u"; 第二关\r\n[卡片信息]\r\n卡槽数量=6\r\n";
  for (const std::string& bytes : {Gbk(cards), Utf8(cards), Utf8(u"\uFEFF" + cards), Utf16(cards, true),
                                   Utf16(cards, false), Gbk(u"[ 波数信息 ]\n")})
    EXPECT_EQ(KindOfFile(bytes), FileKind::kDescription) << ToHex(bytes);
  for (const std::string& bytes :
       {std::string("[Settings]\nsound=on\n"), Gbk(u"[关卡]\n关卡名=x\n"), std::string(), Gbk(u"关卡名=x\n")})
    EXPECT_EQ(KindOfFile(bytes), FileKind::kNeither) << ToHex(bytes);
}

}  // namespace
