/*
 * Checks a typed field value whose definition string picks the type, and whose value then arrives
 * through typed assignment, raw bytes or text. Each test defines the field first, feeds it a
 * value, and reads it back through a typed retrieval, through Get's bytes or through Format. The
 * table-driven tests build a fresh field for each row, so no row depends on an earlier one. An
 * incompatible assignment or retrieval ends the program with a message, and FatalTrap turns that
 * end into text to compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "foundation/MFieldValue.h"
#include "foundation/MStringList.h"
#include "foundation/tests/FatalTrap.h"

namespace {

// The type word is followed by the entry count and the entries, up to the colon. Entries are
// numbered from 0, so low is 0, mid is 1 and high is 2; the enumeration rows below rely on this
// order.
constexpr const char* kLevel = "strl 3 low mid high : LEVEL";

// A set field of the definition's type holding the parsed text.
void DefineParsed(MFieldValue& field, const char* definition, const char* text) {
  field.Define(definition);
  // ASSERT_TRUE works only in a function returning void, so the field comes in by reference. A
  // failure leaves this helper alone: the calling test carries on with whatever the field then
  // holds.
  ASSERT_TRUE(field.Parse(text)) << definition << " <- " << text;
}

std::string Formatted(const MFieldValue& field) {
  char text[MFieldValue::kTextSize];
  // Format's result is ignored, so an unset field does not fail here but comes back as the text
  // DEFAULT.
  field.Format(text);
  return text;
}

// The first four bytes Get hands out: the whole value of the numeric types and of an
// enumeration, the first characters of a text.
uint32_t RawOf(const MFieldValue& field) {
  // The zeroed buffer matters for types shorter than four bytes: a byte field holding -2 fills one
  // byte, and the other three stay 0, so the result is 0xFE on a little-endian machine rather than
  // 0xFFFFFFFE.
  char out[MFieldValue::kTextSize] = {};
  EXPECT_TRUE(field.Get(out));
  uint32_t raw;
  std::memcpy(&raw, out, 4);
  return raw;
}

uint32_t FloatBits(float value) {
  uint32_t bits;
  // memcpy reads the representation without breaking the aliasing rules. Comparing bits makes the
  // float rows exact: -1.0f must arrive as 0xBF800000.
  std::memcpy(&bits, &value, 4);
  return bits;
}

// --- Definitions ----------------------------------------------------------------------------

TEST(MFieldValue, DefineTakesTheFirstTypeWordThatPrefixesTheDefinition) {
  // The type word is matched as a prefix, not as a whole word, which is why floaty still selects
  // kFloat and stringent selects kString. Each row also expects that defining a field gives it a
  // type but no value.
  struct Case {
    const char* definition;
    uint32_t type;
  } const cases[] = {
      {"undef  : A", MFieldValue::kUndef},  {"ubyte  : A", MFieldValue::kUByte},
      {"byte   : A", MFieldValue::kByte},   {"ushort : A", MFieldValue::kUShort},
      {"short  : A", MFieldValue::kShort},  {"ulong  : A", MFieldValue::kULong},
      {"long   : A", MFieldValue::kLong},   {"float  : A", MFieldValue::kFloat},
      {"string : A", MFieldValue::kString}, {kLevel, MFieldValue::kList},
      {"floaty : A", MFieldValue::kFloat},  {"stringent : A", MFieldValue::kString},
  };
  for (const Case& c : cases) {
    MFieldValue field;
    // Capturing has to start before Define, because the report goes to standard output. GoogleTest
    // allows one such capture at a time, so it is ended by GetCapturedStdout before the next row
    // begins.
    testing::internal::CaptureStdout();
    field.Define(c.definition);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.definition;
    EXPECT_EQ(field.GetType(), c.type) << c.definition;
    EXPECT_FALSE(field.IsSet()) << c.definition;
  }
}

TEST(MFieldValue, AnUnknownTypeWordIsReportedAndLeavesTheFieldUndefined) {
  // Three ways to be refused: a word that is no type, an enumeration whose count is not a number,
  // and a type word in the wrong case.
  const char* const definitions[] = {"word   : A", "strl many : A", "Float  : A"};
  for (const char* definition : definitions) {
    MFieldValue field;
    // The field starts out as a set ushort holding 3. Finding it undefined and unset afterwards
    // shows that a refused definition wipes the former type and value instead of keeping them.
    field.Define("ushort : A");
    field.AssignUShort(3);
    testing::internal::CaptureStdout();
    field.Define(definition);
    // The report repeats the whole definition, not only the type word, and ends with a newline.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("incorrect definition for options : ") + definition + "\n");
    EXPECT_EQ(field.GetType(), MFieldValue::kUndef);
    EXPECT_FALSE(field.IsSet());
  }
}

TEST(MFieldValue, DefineReadsAnEightyCharacterEntryWithoutATerminator) {
  char entry[MFieldValue::kTextSize + 8];
  std::memset(entry, 'x', sizeof entry);
  // Copies the 13 visible characters without the literal's closing zero, so the definition runs
  // straight into the x filler. Define has to stop at the entry's size by itself.
  std::memcpy(entry, "strl 2 a b : ", 13);
  entry[MFieldValue::kTextSize] = '\0';  // the next entry's first byte
  MFieldValue field;
  field.Define(entry);
  ASSERT_EQ(field.GetType(), MFieldValue::kList);
  // Both a and b are found although no terminator follows inside the entry; the x characters after
  // the colon do not count as entries.
  EXPECT_EQ(field.GetList()->GetCount(), 2);
}

TEST(MFieldValue, AnEnumerationParsesFormatsAndSelectsByIndex) {
  MFieldValue field;
  DefineParsed(field, kLevel, "mid");
  EXPECT_EQ(Formatted(field), "mid");
  // Starts at a value that is no index, so a retrieval that answered true without writing would be
  // noticed.
  int16_t index = -7;
  ASSERT_TRUE(field.GetShort(index));
  EXPECT_EQ(index, 1);

  // An index past the end wraps round by the number of entries: 5 mod 3 is 2, which is high.
  // Limiting it to the last entry would also give 2 here; the raw assignment of 4 below tells the
  // two apart.
  field.AssignShort(5);
  ASSERT_TRUE(field.GetShort(index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(Formatted(field), "high");
  // 4 mod 3 is 1, so raw bytes follow the same wrapping as AssignShort and the field never holds
  // an index without an entry. AssignRaw reads an int16_t for an enumeration.
  const int16_t raw = 4;
  field.AssignRaw(&raw);
  // Only the low 16 bits of the four bytes are compared, matching the width of the index.
  EXPECT_EQ(static_cast<int16_t>(RawOf(field)), 1);
  EXPECT_EQ(Formatted(field), "mid");
}

// --- Assignment -------------------------------------------------------------------------------

TEST(MFieldValue, AssignmentsConvertToTheFieldsType) {
  // Not a number has no integer value to truncate to; the row using it expects a long field to
  // hold 0 and still count as set.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* definition;
    // This is a std::function rather than a function pointer because the row for NaN captures the
    // local variable, and a capturing lambda does not convert to a pointer.
    std::function<void(MFieldValue&)> assign;
    // Integers keep their low bits: 300 is 0x12C, so a ubyte keeps 0x2C, which is 44. Floating
    // values lose their fraction first, towards zero: -1.9 becomes -1 and then 0xFF. A value such
    // as 1e30 is first limited to 64 bits, whose low 32 bits are all ones.
    uint32_t raw;  // Get's bytes: 1, 2 or 4 of them
    const char* what;
  } const cases[] = {
      {"ubyte  : A", [](MFieldValue& f) { f.AssignUShort(300); }, 44, "u16 300 -> low byte"},
      {"ubyte  : A", [](MFieldValue& f) { f.AssignLong(-1); }, 0xFF, "i32 -> low byte"},
      {"byte   : A", [](MFieldValue& f) { f.AssignShort(-2); }, 0xFE, "i16 -> low byte"},
      {"byte   : A", [](MFieldValue& f) { f.AssignDouble(-1.9); }, 0xFF, "truncated to -1"},
      {"ushort : A", [](MFieldValue& f) { f.AssignFloat(2.7f); }, 2, "float truncated"},
      {"ushort : A", [](MFieldValue& f) { f.AssignDouble(-1.0); }, 0xFFFF, "-1 low 16 bits"},
      {"ushort : A", [](MFieldValue& f) { f.AssignULong(0x12345); }, 0x2345, "low 16 bits"},
      {"short  : A", [](MFieldValue& f) { f.AssignUByte(200); }, 200, "u8 value"},
      {"ulong  : A", [](MFieldValue& f) { f.AssignUShort(0xFFFF); }, 0xFFFF, "zero-extended"},
      {"ulong  : A", [](MFieldValue& f) { f.AssignShort(-1); }, 0xFFFFFFFF, "sign-extended"},
      {"long   : A", [](MFieldValue& f) { f.AssignShort(-2); }, 0xFFFFFFFE, "sign-extended"},
      {"long   : A", [](MFieldValue& f) { f.AssignDouble(-3.99); }, 0xFFFFFFFD, "truncated"},
      {"long   : A", [=](MFieldValue& f) { f.AssignDouble(nan); }, 0, "NaN counts as 0"},
      {"long   : A", [](MFieldValue& f) { f.AssignDouble(1e30); }, 0xFFFFFFFF,
       "beyond 64 bits: low bits of the largest"},
      {"float  : A", [](MFieldValue& f) { f.AssignULong(0xFFFFFFFF); }, FloatBits(4294967296.0f),
       "u32 as unsigned"},
      {"float  : A", [](MFieldValue& f) { f.AssignLong(-1); }, FloatBits(-1.0f), "i32 signed"},
      {"float  : A", [](MFieldValue& f) { f.AssignShort(-3); }, FloatBits(-3.0f), "i16 signed"},
      {"float  : A", [](MFieldValue& f) { f.AssignDouble(0.1); }, FloatBits(0.1f), "rounded"},
      {"undef  : A",
       [](MFieldValue& f) {
         // An undefined field accepts four raw bytes and becomes set, although a typed assignment
         // such as AssignLong ends the program for the same type.
         const uint32_t v = 0xDEADBEEF;
         f.AssignRaw(&v);
       },
       0xDEADBEEF, "raw 4 bytes"},
      {"ushort : A",
       [](MFieldValue& f) {
         // The pointer passed to AssignRaw must lead to as many bytes as the field's type holds,
         // here two.
         const uint16_t v = 0xBEEF;
         f.AssignRaw(&v);
       },
       0xBEEF, "raw 2 bytes"},
      {"byte   : A",
       [](MFieldValue& f) {
         // The single byte 0x80 is expected without sign extension, since RawOf pads with zeros.
         const int8_t v = -128;
         f.AssignRaw(&v);
       },
       0x80, "raw 1 byte"},
  };
  for (const Case& c : cases) {
    MFieldValue field;
    field.Define(c.definition);
    // The field is newly defined and unset, so the set flag checked next can only come from this
    // assignment.
    c.assign(field);
    EXPECT_TRUE(field.IsSet()) << c.what;
    EXPECT_EQ(RawOf(field), c.raw) << c.definition << ": " << c.what;
  }
}

TEST(MFieldValue, AStringKeepsAtMost78AssignedAnd79ParsedCharacters) {
  // One hundred characters exceed each of the limits tested, so every step below has something to
  // cut.
  const std::string text(100, 'p');
  MFieldValue field;
  field.Define("string : ID");
  field.AssignString(text.c_str());
  EXPECT_EQ(Formatted(field), text.substr(0, 78));
  // For a string field the raw bytes are read as text and fall under the same limit as
  // AssignString.
  field.AssignRaw(text.c_str());
  EXPECT_EQ(Formatted(field), text.substr(0, 78));
  // Parsing keeps one character more than assigning. With its closing zero, the 79-character text
  // still fits the buffer Format writes to.
  ASSERT_TRUE(field.Parse(text.c_str()));
  EXPECT_EQ(Formatted(field), text.substr(0, 79));
  char out[MFieldValue::kTextSize];
  // The field still holds 79 characters here, yet GetString hands out 78. A text that was parsed
  // can therefore come back shorter from GetString than from Format.
  ASSERT_TRUE(field.GetString(out));
  EXPECT_EQ(std::string(out), text.substr(0, 78));
}

TEST(MFieldValue, AssignCopiesTypeValueAndSetFlagDeeply) {
  MFieldValue text;
  DefineParsed(text, "string : ID", "head scan");
  MFieldValue level;
  DefineParsed(level, kLevel, "high");
  MFieldValue unset;
  unset.Define("float  : F");

  // The same object receives all three sources in turn, so each Assign also has to replace the
  // type, value and entry list left by the one before.
  MFieldValue copy;
  copy.Assign(text);
  // Changing the source after the copy would show through if both shared their storage.
  text.AssignString("changed");
  EXPECT_EQ(copy.GetType(), MFieldValue::kString);
  EXPECT_EQ(Formatted(copy), "head scan");

  copy.Assign(level);
  // Moves the source to low; the copy must stay at high and keep its own three entries.
  level.AssignShort(0);
  EXPECT_EQ(copy.GetType(), MFieldValue::kList);
  EXPECT_EQ(Formatted(copy), "high");
  EXPECT_EQ(copy.GetList()->GetCount(), 3);

  // Copying an unset field takes over its type and clears the set flag, even though the copy held
  // a value until now.
  copy.Assign(unset);
  EXPECT_EQ(copy.GetType(), MFieldValue::kFloat);
  EXPECT_FALSE(copy.IsSet());
}

TEST(MFieldValue, AssigningAnIncompatibleTypeEndsTheProgram) {
  struct Case {
    const char* definition;
    std::function<void(MFieldValue&)> assign;
    // The message names the type being assigned, not the type of the field, so a wrong conversion
    // can be recognised by the caller's side.
    const char* message;
  } const cases[] = {
      {"string : A", [](MFieldValue& f) { f.AssignUByte(1); },
       "ASSIGNING UBYTE TO INCOMPATIBLE TYPE"},
      {kLevel, [](MFieldValue& f) { f.AssignUShort(1); }, "ASSIGNING USHORT TO INCOMPATIBLE TYPE"},
      {"string : A", [](MFieldValue& f) { f.AssignShort(1); },
       "ASSIGNING SHORT TO INCOMPATIBLE TYPE"},
      {"undef  : A", [](MFieldValue& f) { f.AssignLong(1); },
       "ASSIGNING LONG TO INCOMPATIBLE TYPE"},
      {kLevel, [](MFieldValue& f) { f.AssignULong(1); }, "ASSIGNING ULONG TO INCOMPATIBLE TYPE"},
      {"string : A", [](MFieldValue& f) { f.AssignFloat(1); },
       "ASSIGNING FLOAT TO INCOMPATIBLE TYPE"},
      {kLevel, [](MFieldValue& f) { f.AssignDouble(1); }, "ASSIGNING DOUBLE TO INCOMPATIBLE TYPE"},
      {"float  : A", [](MFieldValue& f) { f.AssignString("x"); },
       "ASSIGNING STRING TO INCOMPATIBLE TYPE"},
      {kLevel, [](MFieldValue& f) { f.AssignString("low"); },
       "ASSIGNING STRING TO INCOMPATIBLE TYPE"},
  };
  for (const Case& c : cases) {
    FatalTrap trap;
    MFieldValue field;
    field.Define(c.definition);
    // FatalTextOf runs the assignment and returns the text the program would have ended with, so
    // the test can go on and look at the field.
    EXPECT_EQ(trap.FatalTextOf([&] { c.assign(field); }), c.message) << c.definition;
    // The type is checked before anything is stored: a refused assignment must not mark the field
    // as set.
    EXPECT_FALSE(field.IsSet());
  }
}

// --- Retrieval --------------------------------------------------------------------------------

// The field's value through one typed retrieval.
template <typename T, bool (MFieldValue::*Retrieve)(T&) const>
double As(const MFieldValue& field) {
  // Zero-initialised, so the result is defined even when the retrieval answers false. EXPECT_TRUE
  // is used because this function returns a value, which ASSERT_TRUE does not allow.
  T value{};
  EXPECT_TRUE((field.*Retrieve)(value));
  // A double holds every 8, 16 and 32-bit integer and every float exactly, so one expected column
  // serves all retrievals without rounding.
  return static_cast<double>(value);
}

TEST(MFieldValue, RetrievalsConvertFromTheFieldsType) {
  // Each constant is a plain function pointer to one instance of the template, which lets a row
  // choose its retrieval by name.
  constexpr auto kAsUByte = As<uint8_t, &MFieldValue::GetUByte>;
  constexpr auto kAsUShort = As<uint16_t, &MFieldValue::GetUShort>;
  constexpr auto kAsShort = As<int16_t, &MFieldValue::GetShort>;
  constexpr auto kAsLong = As<int32_t, &MFieldValue::GetLong>;
  constexpr auto kAsULong = As<uint32_t, &MFieldValue::GetULong>;
  constexpr auto kAsFloat = As<float, &MFieldValue::GetFloat>;
  constexpr auto kAsDouble = As<double, &MFieldValue::GetDouble>;
  struct Case {
    const char* definition;
    const char* text;
    double (*get)(const MFieldValue&);
    // Narrowing keeps the low bits: -70000 plus 131072 is 61072, which read as a signed 16-bit
    // number is -4464. 74565 is 0x12345, giving 0x2345 or 0x45. The largest ulong has no exact
    // float and rounds up to 4294967296. A string answers GetUByte with its first character, or 0
    // when empty.
    double expected;
  } const cases[] = {
      {"ubyte  : A", "200", kAsShort, 200},
      {"byte   : A", "-1", kAsUShort, 65535},
      {"byte   : A", "-1", kAsUByte, 255},
      {"byte   : A", "-1", kAsLong, -1},
      {"byte   : A", "-1", kAsFloat, -1},
      {"short  : A", "-2", kAsULong, 4294967294.0},
      {"ushort : A", "65535", kAsShort, -1},
      {"ushort : A", "65535", kAsLong, 65535},
      {"ushort : A", "65535", kAsFloat, 65535},
      {"ulong  : A", "74565", kAsUShort, 0x2345},
      {"ulong  : A", "74565", kAsUByte, 0x45},
      {"ulong  : A", "4294967295", kAsFloat, 4294967296.0},
      {"long   : A", "-5", kAsDouble, -5},
      {"long   : A", "-5", kAsFloat, -5},
      {"long   : A", "-70000", kAsShort, -4464},
      {"float  : A", "2.9", kAsUByte, 2},
      {"float  : A", "-3.7", kAsLong, -3},
      {"float  : A", "-1.5", kAsUShort, 65535},
      {"float  : A", "0.25", kAsDouble, 0.25},
      {"string : A", "Abc", kAsUByte, 'A'},
      {"string : A", "", kAsUByte, 0},
      {"strl 3 low mid high : LEVEL", "high", kAsShort, 2},
  };
  for (const Case& c : cases) {
    MFieldValue field;
    DefineParsed(field, c.definition, c.text);
    EXPECT_EQ(c.get(field), c.expected) << c.definition << " holding " << c.text;
  }
}

TEST(MFieldValue, AnUnsetFieldAnswersFalseAndLeavesTheOutputAlone) {
  // The string and enumeration rows matter most: GetShort on a set string, or GetUByte on a set
  // enumeration, would end the program. While the field is unset these retrievals answer false
  // before the type is looked at.
  const char* const definitions[] = {"ushort : A", "string : A", kLevel, "undef  : A"};
  for (const char* definition : definitions) {
    MFieldValue field;
    field.Define(definition);
    // The outputs start at 9, so an overwritten variable shows up even if it was only cleared to
    // 0.
    uint8_t byte = 9;
    int16_t half = 9;
    float real = 9;
    uint32_t raw = 9;
    EXPECT_FALSE(field.GetUByte(byte));
    EXPECT_FALSE(field.GetShort(half));
    EXPECT_FALSE(field.GetFloat(real));
    EXPECT_FALSE(field.Get(&raw));
    EXPECT_EQ(byte, 9);
    EXPECT_EQ(half, 9);
    EXPECT_EQ(real, 9);
    EXPECT_EQ(raw, 9u);
    // GetAsUShort has no way to report failure, so it returns the caller's fallback instead.
    EXPECT_EQ(field.GetAsUShort(77), 77);
  }
}

double AsString(const MFieldValue& field) {
  // Wraps GetString in the signature of the table's function pointer. The returned 0 means
  // nothing: the rows using it look only at the fatal text.
  char text[MFieldValue::kTextSize];
  field.GetString(text);
  return 0;
}

TEST(MFieldValue, RetrievingAnIncompatibleTypeEndsTheProgram) {
  struct Case {
    const char* definition;
    const char* text;  // nullptr: left unset
    double (*get)(const MFieldValue&);
    // GetDouble is expected to report the same text as GetFloat, naming FLOAT, so the two cannot
    // be told apart by the message.
    const char* message;
  } const cases[] = {
      {"string : A", "x", As<uint16_t, &MFieldValue::GetUShort>,
       "RETRIEVING USHORT FROM INCOMPATIBLE TYPE"},
      {kLevel, "low", As<uint8_t, &MFieldValue::GetUByte>,
       "RETRIEVING UBYTE FROM INCOMPATIBLE TYPE"},
      {"string : A", "x", As<int16_t, &MFieldValue::GetShort>,
       "RETRIEVING SHORT FROM INCOMPATIBLE TYPE"},
      {"string : A", "x", As<int32_t, &MFieldValue::GetLong>,
       "RETRIEVING LONG FROM INCOMPATIBLE TYPE"},
      {kLevel, "low", As<uint32_t, &MFieldValue::GetULong>,
       "RETRIEVING ULONG FROM INCOMPATIBLE TYPE"},
      {"string : A", "x", As<float, &MFieldValue::GetFloat>,
       "RETRIEVING FLOAT FROM INCOMPATIBLE TYPE"},
      {kLevel, "low", As<double, &MFieldValue::GetDouble>,
       "RETRIEVING FLOAT FROM INCOMPATIBLE TYPE"},
      {"undef  : A", "1", As<int32_t, &MFieldValue::GetLong>,
       "RETRIEVING LONG FROM INCOMPATIBLE TYPE"},
      {"ushort : A", "1", AsString, "RETRIEVING STRING FROM INCOMPATIBLE TYPE"},
      {"ushort : A", nullptr, AsString, "RETRIEVING STRING FROM INCOMPATIBLE TYPE"},
  };
  for (const Case& c : cases) {
    FatalTrap trap;
    MFieldValue field;
    field.Define(c.definition);
    // The row without text checks an order: GetString looks at the type before the set flag, so a
    // ushort field ends the program even while unset. The numeric retrievals do it the other way
    // round.
    if (c.text != nullptr) {
      ASSERT_TRUE(field.Parse(c.text));
    }
    EXPECT_EQ(trap.FatalTextOf([&] { c.get(field); }), c.message) << c.definition;
  }
}

TEST(MFieldValue, GetAsUShortAnswersTheNumericTypesOnly) {
  struct Case {
    const char* definition;
    const char* text;
    // The fallback is 5, so a 5 means the type was not answered. The string 12 is not read as a
    // number, and an undefined field holding hexadecimal C does not give 12 either. 65537 is
    // 0x10001 and keeps its low 16 bits, 1.
    uint16_t expected;
  } const cases[] = {
      {"ubyte  : A", "250", 250},  {"byte   : A", "-1", 65535}, {"ushort : A", "65535", 65535},
      {"short  : A", "-2", 65534}, {"ulong  : A", "65537", 1},  {"long   : A", "-1", 65535},
      {"float  : A", "12.9", 12},  {"string : A", "12", 5},     {kLevel, "mid", 5},
      {"undef  : A", "C", 5},
  };
  for (const Case& c : cases) {
    MFieldValue field;
    DefineParsed(field, c.definition, c.text);
    EXPECT_EQ(field.GetAsUShort(5), c.expected) << c.definition;
  }
}

// --- Text -------------------------------------------------------------------------------------

TEST(MFieldValue, FormatWritesEachTypeInItsFormat) {
  // Numbers are padded on the left to a least width: 3 for the byte types, 5 for the short ones, 8
  // with three decimals for float. Longer values are not cut: 12345.678 takes nine characters, and
  // 3e38 is written with all 39 digits of the float nearest to it. An undefined field prints
  // upper-case hexadecimal.
  struct Case {
    const char* definition;
    const char* text;
    const char* formatted;
  } const cases[] = {
      {"ubyte  : A", "7", "  7"},
      {"byte   : A", "-1", " -1"},
      {"ushort : A", "256", "  256"},
      {"ushort : A", "65535", "65535"},
      {"short  : A", "-2", "   -2"},
      {"ulong  : A", "4294967295", "4294967295"},
      {"long   : A", "-2147483648", "-2147483648"},
      {"float  : A", "1.32", "   1.320"},
      {"float  : A", "-0.5", "  -0.500"},
      {"float  : A", "0.0005", "   0.001"},
      {"float  : A", "12345.678", "12345.678"},
      {"float  : A", "3e38", "300000000549775575777803994281145270272.000"},
      {"string : A", "head and neck", "head and neck"},
      {kLevel, "low", "low"},
      {"undef  : A", "beef", "BEEF"},
  };
  for (const Case& c : cases) {
    MFieldValue field;
    DefineParsed(field, c.definition, c.text);
    char out[MFieldValue::kTextSize];
    EXPECT_TRUE(field.Format(out));
    EXPECT_STREQ(out, c.formatted) << c.definition;
  }
  MFieldValue unset;
  unset.Define("ushort : A");
  char out[MFieldValue::kTextSize];
  // An unset field still writes a text, and only the result tells it from a string field that
  // holds that word.
  EXPECT_FALSE(unset.Format(out));
  EXPECT_STREQ(out, "DEFAULT");
}

TEST(MFieldValue, ParseAcceptsOnlyWholeNumbersOfTheFieldsRange) {
  // Leading blanks are skipped and anything after a blank is ignored, so 512 mm is accepted while
  // 12abc is not. A value outside the type's range is refused rather than cut as the assignments
  // do. Undefined fields read hexadecimal with or without 0x, whereas a float accepts neither
  // hexadecimal nor nan and inf. For a string even the empty text is a value.
  struct Case {
    const char* definition;
    const char* text;
    bool ok;
  } const cases[] = {
      {"ubyte  : A", "255", true},
      {"ubyte  : A", "256", false},
      {"ubyte  : A", "-1", false},
      {"byte   : A", "-128", true},
      {"byte   : A", "128", false},
      {"ushort : A", "  512", true},
      {"ushort : A", "512 mm", true},
      {"ushort : A", "65536", false},
      {"ushort : A", "12abc", false},
      {"ushort : A", "1.5", false},
      {"ushort : A", "", false},
      {"ushort : A", "   ", false},
      {"ushort : A", "abc", false},
      {"ushort : A", "+7", true},
      {"short  : A", "-32768", true},
      {"short  : A", "32768", false},
      {"ulong  : A", "4294967295", true},
      {"ulong  : A", "4294967296", false},
      {"ulong  : A", "99999999999999999999", false},
      {"long   : A", "-2147483648", true},
      {"long   : A", "-2147483649", false},
      {"float  : A", "1.320", true},
      {"float  : A", "+2.5", true},
      {"float  : A", ".5", true},
      {"float  : A", "1e3", true},
      {"float  : A", "abc", false},
      {"float  : A", "1,5", false},
      {"float  : A", "nan", false},
      {"float  : A", "inf", false},
      {"float  : A", "1e999", false},
      {"float  : A", "+-1", false},
      {"float  : A", "0x10", false},
      {"undef  : A", "FFFFFFFF", true},
      {"undef  : A", "0x10", true},
      {"undef  : A", "100000000", false},
      {"undef  : A", "-1", false},
      {"undef  : A", "xyz", false},
      {"string : A", "", true},
      {kLevel, "high", true},
      {kLevel, "none", false},
  };
  for (const Case& c : cases) {
    MFieldValue field;
    field.Define(c.definition);
    EXPECT_EQ(field.Parse(c.text), c.ok) << c.definition << " <- '" << c.text << "'";
    // The field was unset before, so it may be set only if the parse succeeded.
    EXPECT_EQ(field.IsSet(), c.ok) << c.definition << " <- '" << c.text << "'";
  }
}

TEST(MFieldValue, AValueThatDoesNotParseLeavesTheFieldAsItWas) {
  MFieldValue field;
  DefineParsed(field, "ushort : A", "42");
  // 70000 lies above 65535. The refusal must come before the old 42 is touched.
  EXPECT_FALSE(field.Parse("70000"));
  EXPECT_EQ(RawOf(field), 42u);
}

TEST(MFieldValue, DefaultChangesNothing) {
  MFieldValue unset;
  unset.Define("ushort : A");
  // This is the word Format writes for an unset field, so accepting it lets that text be read
  // back. True here means understood, not that a value was stored.
  EXPECT_TRUE(unset.Parse("DEFAULT"));
  EXPECT_FALSE(unset.IsSet());
  MFieldValue set;
  DefineParsed(set, "string : A", "kept");
  // The word only has to begin the text, and it takes effect for strings too: a string field
  // cannot be given a text starting with DEFAULT through Parse.
  EXPECT_TRUE(set.Parse("DEFAULT value"));
  EXPECT_EQ(Formatted(set), "kept");
}

TEST(MFieldValue, EveryTypeSurvivesFormatAndParse) {
  // The float values are exact both in binary and in three decimals. A value such as 0.0005 would
  // come back as 0.001 and fail the comparison of bits.
  struct Case {
    const char* definition;
    const char* text;
  } const cases[] = {
      {"undef  : A", "0"},
      {"undef  : A", "FFFFFFFF"},
      {"ubyte  : A", "0"},
      {"ubyte  : A", "255"},
      {"byte   : A", "-128"},
      {"byte   : A", "127"},
      {"ushort : A", "65535"},
      {"short  : A", "-32768"},
      {"ulong  : A", "4294967295"},
      {"long   : A", "-2147483648"},
      {"long   : A", "2147483647"},
      {"float  : A", "-1234.5"},
      {"float  : A", "0.125"},
      {"string : A", "A/B c:d"},
      {kLevel, "low"},
      {kLevel, "high"},
  };
  for (const Case& c : cases) {
    MFieldValue original;
    DefineParsed(original, c.definition, c.text);
    // The text may carry padding, such as two blanks before a ubyte 0, which the second parse has
    // to skip.
    const std::string text = Formatted(original);
    MFieldValue copy;
    DefineParsed(copy, c.definition, text.c_str());
    EXPECT_EQ(Formatted(copy), text) << c.definition;
    // Compares the stored value as well, since two different floats can share the same
    // three-decimal text.
    EXPECT_EQ(RawOf(copy), RawOf(original)) << c.definition << " " << text;
  }
}

}  // namespace
