#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "foundation/MBufferedReader.h"
#include "foundation/tests/FatalTrap.h"
#include "foundation/tests/TemporaryStream.h"

namespace {

TEST(MBufferedReader, TokensEndAtADelimiterThatStaysUnread) {
  Stream stream = StreamWith("NAME\t  value with blanks\r\n");
  ASSERT_TRUE(stream);
  MBufferedReader reader;
  ASSERT_EQ(reader.Fill(stream.get(), MBufferedReader::kBlockSize), 26);
  char token[80];
  EXPECT_EQ(reader.NextToken(token, " \t\r\n", 80), 4);
  EXPECT_STREQ(token, "NAME");
  EXPECT_EQ(reader.SkipChars(nullptr, " \t", 80), 3);
  EXPECT_EQ(reader.NextToken(token, "\r\n", 80), 17);
  EXPECT_STREQ(token, "value with blanks");
  EXPECT_EQ(reader.Tell(), 24);
  EXPECT_EQ(reader.Remaining(), 2);
}

TEST(MBufferedReader, ATokenWithoutDelimiterInReachIsRefusedAndNothingIsConsumed) {
  struct Case {
    std::string text;
    int32_t maximum;
    int32_t length;  // -1: refused
  } const cases[] = {
      {std::string(79, 'a') + " ", 80, 79},
      {std::string(80, 'a') + " ", 80, -1},
      {"abc", 80, -1},  // the text ends inside the token
      {"abc def", 3, -1},
      {"abc def", 4, 3},
      {std::string("ab\0cd ", 6), 80, 2},  // a zero byte ends the text
  };
  for (const Case& c : cases) {
    Stream stream = StreamWith(c.text);
    ASSERT_TRUE(stream);
    MBufferedReader reader;
    reader.Fill(stream.get(), MBufferedReader::kBlockSize);
    char token[200] = "unchanged";
    EXPECT_EQ(reader.NextToken(token, " ", c.maximum), c.length) << c.text;
    EXPECT_EQ(reader.Tell(), c.length < 0 ? 0 : c.length) << c.text;
    if (c.length < 0) {
      EXPECT_STREQ(token, "") << c.text;
    }
  }
}

TEST(MBufferedReader, SkipCharsFailsWhenTheRunReachesTheEndOfWhatItLooksAt) {
  struct Case {
    std::string text;
    int32_t length;
  } const cases[] = {
      {"  \r\nX", 4}, {"X", 0}, {std::string(80, ' ') + "X", -1},
      {"   ", -1},    {"", -1}, {std::string("  \0 ", 4), 2},
  };
  for (const Case& c : cases) {
    Stream stream = StreamWith(c.text);
    ASSERT_TRUE(stream);
    MBufferedReader reader;
    reader.Fill(stream.get(), MBufferedReader::kBlockSize);
    char run[81];
    EXPECT_EQ(reader.SkipChars(run, " \t\r\n", 80), c.length) << c.text.size();
    EXPECT_EQ(reader.Tell(), c.length < 0 ? 0 : c.length);
  }
}

TEST(MBufferedReader, SeekRefillsWhenLessThanTheMarginLiesAhead) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += static_cast<char>('A' + i % 26);
  text += std::string(1000, '.');
  Stream stream = StreamWith(text);
  ASSERT_TRUE(stream);
  MBufferedReader reader;
  ASSERT_EQ(reader.Fill(stream.get(), 100), 100);

  // Inside the buffer with enough bytes after the target: the position only moves.
  const char* at = reader.Seek(10, 0, 80);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(*at, 'K');
  EXPECT_EQ(reader.Remaining(), 90);
  // Too close to the buffer's end: refilled from the target with the last fill's size.
  at = reader.Seek(15, 1, 80);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(*at, 'Z');
  EXPECT_EQ(reader.Tell(), 25);
  EXPECT_EQ(reader.Remaining(), 100);
  // Behind the buffer.
  at = reader.Seek(0, 0, 1);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(*at, 'A');
  EXPECT_EQ(reader.Remaining(), 100);
}

TEST(MBufferedReader, TheEndBoundHidesTheBytesBeyondIt) {
  Stream stream = StreamWith("0123456789abcdef");
  ASSERT_TRUE(stream);
  MBufferedReader reader;
  reader.SetEnd(10);
  EXPECT_EQ(reader.Fill(stream.get(), MBufferedReader::kBlockSize), 10);
  char token[80];
  EXPECT_EQ(reader.NextToken(token, "a", 80), -1);
  const char* at = reader.Seek(12, 0, 1);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(reader.Remaining(), 0);
}

TEST(MBufferedReader, SeekingFromTheEndEndsTheProgram) {
  Stream stream = StreamWith("abc");
  ASSERT_TRUE(stream);
  MBufferedReader reader;
  reader.Fill(stream.get(), MBufferedReader::kBlockSize);
  FatalTrap trap;
  EXPECT_EQ(trap.FatalTextOf([&] { reader.Seek(0, 2, 0); }),
            "BUFFERED SEEKING FROM END NOT SUPPORTED.");
}

}  // namespace
