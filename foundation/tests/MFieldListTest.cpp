#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MFieldList.h"
#include "foundation/tests/TemporaryStream.h"

namespace {

const MFieldList::Definition kDefinitions[] = {
    "string : PIXEL_TYPE",         "ushort : X_SIZE", "ushort : Y_SIZE", "float  : PIXEL_SIZE",
    "strl 3 low mid high : LEVEL", "short  : OFFSET",
};
constexpr int32_t kCount = 6;
enum { kPixelType, kXSize, kYSize, kPixelSize, kLevel, kOffset };

std::string ContentsOf(FILE* stream) {
  std::string bytes;
  std::rewind(stream);
  for (int c; (c = std::getc(stream)) != EOF;) bytes += static_cast<char>(c);
  return bytes;
}

std::string Formatted(const MFieldList& list, int32_t i) {
  char text[MFieldValue::kTextSize];
  list.GetField(i)->Format(text);
  return text;
}

// The formatted value of every field, "DEFAULT" for the unset ones.
std::vector<std::string> FormattedAll(const MFieldList& list) {
  std::vector<std::string> values;
  for (int32_t i = 0; i < list.GetCount(); ++i) values.push_back(Formatted(list, i));
  return values;
}

class CountedValue : public MFieldValue {
 public:
  std::unique_ptr<MFieldValue> CreateNew() const override {
    return std::make_unique<CountedValue>();
  }
};

// --- Building the list ------------------------------------------------------------------------

TEST(MFieldList, NamesAreTheTextAfterTheFirstColonAndItsBlanks) {
  const MFieldList::Definition definitions[] = {
      "ushort : X_SIZE", "strl 3 low mid high : LEVEL", "float  :  \t PIXEL_SIZE", "ushort",
      "string : A:B",
  };
  MFieldList list(5, definitions);
  const std::vector<std::string_view> names = list.GetNames();
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names[0], "X_SIZE");
  EXPECT_EQ(names[1], "LEVEL");
  EXPECT_EQ(names[2], "PIXEL_SIZE");
  EXPECT_EQ(names[3], "");
  EXPECT_EQ(names[4], "A:B");
  EXPECT_EQ(list.FindField("PIXEL_SIZE"), 2);
  EXPECT_EQ(list.FindField("pixel_size"), -1);
  EXPECT_EQ(list.FindField(""), -1);
}

TEST(MFieldList, DefineCreatesTheValuesThroughThePrototype) {
  MFieldList list;
  list.Define(kCount, kDefinitions, CountedValue());
  ASSERT_EQ(list.GetCount(), kCount);
  for (int32_t i = 0; i < kCount; ++i) {
    EXPECT_NE(dynamic_cast<CountedValue*>(list.GetField(i)), nullptr) << i;
  }
  EXPECT_EQ(list.GetField(kLevel)->GetType(), MFieldValue::kList);
  EXPECT_EQ(list.GetField(kCount), nullptr);
  EXPECT_EQ(list.GetField(-1), nullptr);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetField(0), nullptr);
}

TEST(MFieldList, DumpPrintsEveryDefinition) {
  MFieldList list(3, kDefinitions);
  testing::internal::CaptureStdout();
  list.Dump();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "string : PIXEL_TYPE\nushort : X_SIZE\nushort : Y_SIZE\n");
}

// --- Header text ------------------------------------------------------------------------------

TEST(MFieldList, WriteTextWritesTheSetFieldsInDefinitionOrder) {
  MFieldList list(kCount, kDefinitions);
  list.GetField(kPixelSize)->AssignFloat(0.5f);
  list.GetField(kXSize)->AssignUShort(512);
  list.GetField(kLevel)->AssignShort(2);
  Stream stream(std::tmpfile());
  ASSERT_TRUE(stream);
  ASSERT_TRUE(list.WriteText(stream.get(), "HEADER_END"));
  const std::string expected =
      "X_SIZE\t  512\r\n"
      "PIXEL_SIZE\t   0.500\r\n"
      "LEVEL\thigh\r\n"
      "HEADER_END\r\n";
  EXPECT_EQ(ContentsOf(stream.get()), expected);
  EXPECT_EQ(list.GetTextLength("HEADER_END"), static_cast<int32_t>(expected.size()));
  EXPECT_EQ(list.GetTextLength(nullptr), static_cast<int32_t>(expected.size()) - 12);
}

TEST(MFieldList, ALineBreakInsideAValueIsWrittenAsABlank) {
  MFieldList list(kCount, kDefinitions);
  list.GetField(kPixelType)->AssignString("US\r\nX_SIZE\t9");
  Stream stream(std::tmpfile());
  ASSERT_TRUE(stream);
  ASSERT_TRUE(list.WriteText(stream.get(), nullptr));
  EXPECT_EQ(ContentsOf(stream.get()), "PIXEL_TYPE\tUS  X_SIZE\t9\r\n");
  EXPECT_EQ(list.GetTextLength(nullptr), 25);

  MFieldList read(kCount, kDefinitions);
  std::rewind(stream.get());
  ASSERT_TRUE(read.ReadText(stream.get(), nullptr));
  EXPECT_FALSE(read.GetField(kXSize)->IsSet());
  EXPECT_EQ(Formatted(read, kPixelType), "US  X_SIZE\t9");
}

TEST(MFieldList, ReadTextFillsTheNamedFieldsInAnyOrderAndRestoresThePosition) {
  const std::string prefix = "#####";
  Stream stream = StreamWith(prefix +
                             "\r\n  LEVEL\tmid\r\n"
                             "UNKNOWN_FIELD\tnot a number\r\n"
                             "PIXEL_SIZE \t   0.488\r\n"
                             "X_SIZE\t  256\r\n"
                             "PIXEL_TYPE\tUS  \r\n"
                             "HEADER_END\r\n"
                             "Y_SIZE\t  999\r\n");
  ASSERT_TRUE(stream);
  std::fseek(stream.get(), static_cast<long>(prefix.size()), SEEK_SET);
  MFieldList list(kCount, kDefinitions);
  ASSERT_TRUE(list.ReadText(stream.get(), "HEADER_END"));
  EXPECT_EQ(std::ftell(stream.get()), static_cast<long>(prefix.size()));
  EXPECT_EQ(FormattedAll(list),
            (std::vector<std::string>{"US  ", "  256", "DEFAULT", "   0.488", "mid", "DEFAULT"}));
}

TEST(MFieldList, WithoutEndMarkerReadingEndsWithTheTextOrOnceEveryFieldWasRead) {
  const MFieldList::Definition definitions[] = {"ushort : A", "ushort : B"};
  struct Case {
    std::string text;
    bool ok;
    std::vector<std::string> values;
  } const cases[] = {
      {"A\t1\r\nB\t2\r\nA\t3\r\n", true, {"    1", "    2"}},
      {"B\t2", true, {"DEFAULT", "DEFAULT"}},  // the stream ends inside the value
      {"A\t1\r\n\r\n", true, {"    1", "DEFAULT"}},
      {"", true, {"DEFAULT", "DEFAULT"}},
      {"A\tx\r\n", false, {"DEFAULT", "DEFAULT"}},
      {"A\t" + std::string(100, '1') + "\r\n", false, {"DEFAULT", "DEFAULT"}},
  };
  for (const Case& c : cases) {
    Stream stream = StreamWith(c.text);
    ASSERT_TRUE(stream);
    MFieldList list(2, definitions);
    EXPECT_EQ(list.ReadText(stream.get(), nullptr), c.ok) << c.text;
    EXPECT_EQ(FormattedAll(list), c.values) << c.text;
  }
}

TEST(MFieldList, AMalformedHeaderTextEndsReadingWithFalse) {
  const std::string longValue(100, '7');
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> values;  // the fields read before the fault keep their values
  } const cases[] = {
      {"a value line of 100 characters",
       "X_SIZE\t  256\r\nY_SIZE\t" + longValue + "\r\nHEADER_END\r\n",
       {"DEFAULT", "  256", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {"an 80-character name",
       std::string(80, 'N') + "\t1\r\nHEADER_END\r\n",
       {"DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {"80 blanks before a value",
       "X_SIZE" + std::string(80, ' ') + "1\r\nHEADER_END\r\n",
       {"DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {"no end marker",
       "X_SIZE\t  256\r\n",
       {"DEFAULT", "  256", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {"zero padding instead of the marker",
       "X_SIZE\t  256\r\n" + std::string(300, '\0'),
       {"DEFAULT", "  256", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {"truncated inside a value",
       "X_SIZE\t  256\r\nPIXEL_SIZE\t   0.4",
       {"DEFAULT", "  256", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {"truncated after a name",
       "X_SIZE\t  256\r\nPIXEL_SIZE",
       {"DEFAULT", "  256", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {"a bad number",
       "OFFSET\t-3\r\nX_SIZE\t2S6\r\nHEADER_END\r\n",
       {"DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "   -3"}},
      {"a number beyond the type",
       "X_SIZE\t65536\r\nHEADER_END\r\n",
       {"DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {"an item that is not in the list",
       "LEVEL\ttop\r\nHEADER_END\r\n",
       {"DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {"an empty number",
       "X_SIZE\t\r\nHEADER_END\r\n",
       {"DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {"only white space",
       "  \r\n\r\n  ",
       {"DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {"a zero byte inside a line",
       std::string("X_SIZE\t 1\0\r\nHEADER_END\r\n", 24),
       {"DEFAULT", "    1", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
  };
  for (const Case& c : cases) {
    Stream stream = StreamWith(c.text);
    ASSERT_TRUE(stream);
    MFieldList list(kCount, kDefinitions);
    EXPECT_FALSE(list.ReadText(stream.get(), "HEADER_END")) << c.what;
    EXPECT_EQ(FormattedAll(list), c.values) << c.what;
    EXPECT_EQ(std::ftell(stream.get()), 0) << c.what;
  }
}

TEST(MFieldList, TheLengthBoundHidesAMarkerBeyondIt) {
  const std::string text = "X_SIZE\t  256\r\nHEADER_END\r\n";
  Stream stream = StreamWith(text);
  ASSERT_TRUE(stream);
  MFieldList list(kCount, kDefinitions);
  EXPECT_TRUE(list.ReadText(stream.get(), "HEADER_END", static_cast<int32_t>(text.size())));
  EXPECT_FALSE(list.ReadText(stream.get(), "HEADER_END", static_cast<int32_t>(text.size()) - 3));
  EXPECT_FALSE(list.ReadText(stream.get(), "HEADER_END", 0));
}

TEST(MFieldList, AHeaderTextLongerThanOneBlockIsReadAcrossTheBlocks) {
  // Lines of varying length, so that names, blanks and values fall across the 512-byte
  // block boundaries at every offset.
  std::vector<MFieldList::Definition> definitions(40);
  std::string text;
  std::vector<std::string> values;
  for (int i = 0; i < 40; ++i) {
    std::snprintf(definitions[i], sizeof definitions[i], "string : FIELD_%02d", i);
    const std::string value(static_cast<size_t>(30 + (i * 7) % 49),
                            static_cast<char>('a' + i % 26));
    text += "FIELD_" + std::to_string(100 + i).substr(1) + std::string(1 + i % 3, '\t') + value +
            "\r\n" + std::string(static_cast<size_t>(i % 5), ' ');
    values.push_back(value);
  }
  text += "HEADER_END\r\n";
  ASSERT_GT(text.size(), 4 * 512u);
  Stream stream = StreamWith(text);
  ASSERT_TRUE(stream);
  MFieldList list(40, definitions.data());
  ASSERT_TRUE(list.ReadText(stream.get(), "HEADER_END"));
  EXPECT_EQ(FormattedAll(list), values);
}

TEST(MFieldList, WrittenTextReadsBackIntoTheSameValues) {
  MFieldList list(kCount, kDefinitions);
  list.GetField(kPixelType)->AssignString("B12");
  list.GetField(kXSize)->AssignUShort(65535);
  list.GetField(kYSize)->AssignUShort(0);
  list.GetField(kPixelSize)->AssignFloat(-0.25f);
  list.GetField(kLevel)->AssignShort(1);
  list.GetField(kOffset)->AssignShort(-32768);
  Stream stream(std::tmpfile());
  ASSERT_TRUE(stream);
  ASSERT_TRUE(list.WriteText(stream.get(), "END"));
  std::rewind(stream.get());
  MFieldList read(kCount, kDefinitions);
  ASSERT_TRUE(read.ReadText(stream.get(), "END"));
  EXPECT_EQ(FormattedAll(read), FormattedAll(list));
}

// --- Value lists ------------------------------------------------------------------------------

TEST(MFieldList, ReadValuesParsesOneWordPerFieldInOrder) {
  struct Case {
    std::string text;
    bool ok;
    std::vector<std::string> values;
  } const cases[] = {
      {"US 512\n\t256 0.5 high -7", true, {"US", "  512", "  256", "   0.500", "high", "   -7"}},
      {"  UB   64", true, {"UB", "   64", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {"US DEFAULT 128", true, {"US", "DEFAULT", "  128", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {"", true, {"DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {"US 5x12 256", false, {"US", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {std::string(79, 'w') + " 1",
       true,
       {std::string(79, 'w'), "    1", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
      {std::string(80, 'w') + " 1",
       false,
       {"DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"}},
  };
  for (const Case& c : cases) {
    Stream stream = StreamWith(c.text);
    ASSERT_TRUE(stream);
    MFieldList list(kCount, kDefinitions);
    EXPECT_EQ(list.ReadValues(stream.get()), c.ok) << c.text;
    EXPECT_EQ(FormattedAll(list), c.values) << c.text;
  }
}

TEST(MFieldList, WriteValuesWritesEveryFieldWithDefaultForTheUnsetOnes) {
  MFieldList list(3, kDefinitions);
  list.GetField(1)->AssignUShort(7);
  Stream stream(std::tmpfile());
  ASSERT_TRUE(stream);
  ASSERT_TRUE(list.WriteValues(stream.get()));
  EXPECT_EQ(ContentsOf(stream.get()), "DEFAULT\r\n    7\r\nDEFAULT\r\n");
}

}  // namespace
