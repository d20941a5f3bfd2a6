#include "foundation/MStringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Tokens(MStringTokenizer& tokenizer, const char* delimiters,
                                const char* skipSet) {
  std::vector<std::string> tokens;
  // Bounded, so a tokenizer that stops advancing fails the test instead of hanging it.
  for (int i = 0; i < 100; ++i) {
    const char* token = tokenizer.Next(delimiters, skipSet);
    if (!token) return tokens;
    tokens.emplace_back(token);
  }
  ADD_FAILURE() << "no end after 100 tokens";
  return tokens;
}

TEST(MStringTokenizerTest, SplitsAtDelimitersAndPassesTheSkipSet) {
  struct Case {
    const char* text;
    const char* delimiters;
    const char* skipSet;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"x|y|", "|", "|", {"x", "y", ""}},
      {"x|y|", "|", nullptr, {"x", "y", ""}},
      {"a,,b", ",", nullptr, {"a", "", "b"}},
      {"a,,b", ",", ",", {"a", "b"}},
      {"||a", "|", "|", {"a"}},
      {"abc", "|", "|", {"abc"}},
      {"a|", "|", "|", {"a", ""}},
      {"dev1 | dev2,dev3", "|,", "|, ", {"dev1 ", "dev2", "dev3"}},
      {"  lead", "|", " ", {"lead"}},
      {"a, b", ",", " ", {"a", "b"}},
      {"%s%n|%d", "|", "|", {"%s%n", "%d"}},
      {"", "|", "|", {}},
  };
  for (const Case& c : cases) {
    MString text;
    text = c.text;
    {
      MStringTokenizer tokenizer(text);
      EXPECT_EQ(Tokens(tokenizer, c.delimiters, c.skipSet), c.expected) << c.text;
    }
    EXPECT_STREQ(text, c.text) << "string not whole again after " << c.text;
    EXPECT_EQ(text.GetLength(), std::string(c.text).size());
  }
}

TEST(MStringTokenizerTest, StringWithoutBufferYieldsNothing) {
  MString none;
  MStringTokenizer tokenizer(none);
  EXPECT_EQ(tokenizer.Next("|", "|"), nullptr);
  EXPECT_EQ(tokenizer.Next("|", "|"), nullptr);
}

TEST(MStringTokenizerTest, TokensLiveInTheStringUntilTheNextCall) {
  MString text;
  text = "one|two";
  MStringTokenizer tokenizer(text);
  const char* first = tokenizer.Next("|", "|");
  EXPECT_EQ(first, text.c_str());
  EXPECT_STREQ(first, "one");
  EXPECT_EQ(text.c_str()[3], '\0');
  const char* second = tokenizer.Next("|", "|");
  EXPECT_STREQ(second, "two");
  EXPECT_EQ(text.c_str()[3], '|');
}

TEST(MStringTokenizerTest, ResetRestoresTheTextAndStartsAgain) {
  MString text;
  text = "a|b|c";
  MStringTokenizer tokenizer(text);
  EXPECT_STREQ(tokenizer.Next("|", "|"), "a");
  EXPECT_STREQ(tokenizer.Next("|", "|"), "b");
  tokenizer.Reset();
  EXPECT_STREQ(text, "a|b|c");
  EXPECT_EQ(Tokens(tokenizer, "|", "|"), (std::vector<std::string>{"a", "b", "c"}));
  tokenizer.Reset();
  EXPECT_STREQ(text, "a|b|c");
}

}  // namespace
