#include "report/json.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonTest, ReadsWhatMessagesHold) {
  const auto j =
      Json::Parse(R"( {"id": 7, "params": {"text": "\u5173\u5361=\ud83d\ude00\n", "list": [true, false, null, -1.25e1]},
                                  "id": 8} )");
  ASSERT_TRUE(j);
  EXPECT_EQ(j->Get("id")->Integer(), 7);  // the first of a repeated name
  EXPECT_EQ(*j->At({"params", "text"})->String(), "关卡=\xF0\x9F\x98\x80\n");
  const auto& list = j->At({"params", "list"})->Items();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].Bool(), true);
  EXPECT_TRUE(list[2].IsNull());
  EXPECT_FALSE(list[3].Integer());
  EXPECT_EQ(list[3], Json(-12.5));
  EXPECT_EQ(j->At({"params", "missing"}), nullptr);
}

TEST(JsonTest, RefusesWhatIsNotJson) {
  for (const char* text :
       {"",    "{",      "{\"a\" 1}", "{\"a\":1,}", "[1,]",    "[01]",  "-",           "1.",  "1e", "\"\\x\"",
        "\"a", "\"\t\"", "tru",       "{} x",       "{'a':1}", "[1 2]", "\"\\u12g4\"", "nul", "+1", ".5"}) {
    std::string error;
    EXPECT_FALSE(Json::Parse(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(JsonTest, FirstOfRepeatedNamesCounts) {
  // Small objects scan their names, large ones keep a set: the rule holds for both, and a
  // dropped value may itself be a tree.
  for (const int members : {3, 40}) {
    std::string text = "{";
    for (int i = 0; i < members; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += R"("k1":{"deep":[1,{"k1":2}]},"k0":[],"last":true})";
    const auto j = Json::Parse(text);
    ASSERT_TRUE(j) << members;
    EXPECT_EQ(j->Names().size(), static_cast<size_t>(members) + 1) << members;
    EXPECT_EQ(j->Get("k1")->Integer(), 1) << members;
    EXPECT_EQ(j->Get("k0")->Integer(), 0) << members;
    EXPECT_EQ(j->Get("last")->Bool(), true) << members;
  }
}

TEST(JsonTest, DepthIsBounded) {
  EXPECT_TRUE(Json::Parse(std::string(100, '[') + std::string(100, ']')));
  EXPECT_FALSE(Json::Parse(std::string(100000, '[') + std::string(100000, ']')));
}

TEST(JsonTest, BadTextBecomesReplacementCharacters) {
  // A lone surrogate escape and a byte that is no UTF-8: both U+FFFD, so
  // what the server writes back is valid UTF-8.
  EXPECT_EQ(*Json::Parse("\"\\ud800x\"")->String(), "\xEF\xBF\xBDx");
  EXPECT_EQ(*Json::Parse("\"a\xC0z\"")->String(), "a\xEF\xBF\xBDz");
  // A pair stays a pair; a low half alone, or after an escaped backslash, is seen as it stands.
  EXPECT_EQ(Json::Parse(R"(["\ud83d\ude00\udc00", "\\ud800", "\\\ud800"])")->Serialize(),
            "[\"\xF0\x9F\x98\x80\xEF\xBF\xBD\",\"\\\\ud800\",\"\\\\\xEF\xBF\xBD\"]");
}

TEST(JsonTest, WritesWhatItReads) {
  Json j = Json::Object({{"s", "引号\"\\\n\x01"}, {"n", 3}, {"f", 0.5}, {"big", int64_t{1} << 40}, {"b", false}});
  j.Set("a", Json::Array()).Push(nullptr);
  const std::string text = j.Serialize();
  EXPECT_EQ(text, R"({"s":"引号\"\\\n\u0001","n":3,"f":0.5,"big":1099511627776,"b":false,"a":[null]})");
  EXPECT_EQ(*Json::Parse(text), j);
}

TEST(JsonTest, Utf16TextKeepsEveryUnit) {
  // dump --json writes surrogate halves as escapes, so a lone one survives.
  EXPECT_EQ(JsonString(u"a\"\n\x1f\xD83D\xDE00\xDC00"), "\"a\\\"\\n\\u001f\\ud83d\\ude00\\udc00\"");
}

}  // namespace
