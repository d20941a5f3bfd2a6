/*
 * Checks a four-byte colour value: how its red, green, blue and kind bytes are set, converted and
 * streamed. Conversions run through tables whose rows pair an input with the bytes expected from
 * it. The kind decides which flag goes into a 32-bit colour reference, yet it is stored and
 * streamed unchanged whatever its value. Tests of overwriting or of a failed read start from a
 * non-zero colour, so a byte that was wrongly left or wrongly cleared shows up.
 */
#include "objects/MColor.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/MBinaryFile.h"
#include "foundation/tests/TempFile.h"

namespace {

void ExpectColour(const MColor& c, int r, int g, int b, int kind) {
  EXPECT_EQ(c.red, r);
  EXPECT_EQ(c.green, g);
  EXPECT_EQ(c.blue, b);
  EXPECT_EQ(c.kind, kind);
}

TEST(MColor, NewColourIsFourZeroBytesAndSetKeepsAnyFourthByte) {
  MColor c;
  ExpectColour(c, 0, 0, 0, 0);
  c.Set(1, 2, 3, 0xA9);  // a transparency level in the fourth byte of a mesh colour
  ExpectColour(c, 1, 2, 3, 0xA9);
  const MColor copy = c;
  ExpectColour(copy, 1, 2, 3, 0xA9);
}

TEST(MColor, ColorRefTopByteGivesTheKind) {
  struct Case {
    uint32_t colorRef;
    int red, green, blue, kind;
    uint32_t back;  // GetColorRef afterwards
  };
  // Top bytes 1 and 2 become kinds 2 and 3, and the others here become 0. In 0x02804020 the low
  // byte 0x20 is red, 0x40 green and 0x80 blue; kind 3 then puts 2 back into the top byte.
  const Case cases[] = {
      {0x00123456, 0x56, 0x34, 0x12, 0, 0x00123456},
      {0x01000007, 7, 0, 0, 2, 0x01000007},           // PALETTEINDEX(7)
      {0x02804020, 0x20, 0x40, 0x80, 3, 0x02804020},  // PALETTERGB
      {0x03FFFFFF, 255, 255, 255, 0, 0x00FFFFFF},     // top byte 3 is lost
      {0xFF010203, 3, 2, 1, 0, 0x00010203},
      {0x10000000, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colorRef);
    MColor colour(9, 9, 9, 9);
    colour.SetColorRef(c.colorRef);
    ExpectColour(colour, c.red, c.green, c.blue, c.kind);
    EXPECT_EQ(colour.GetColorRef(), c.back);
    MColor fromMemory;
    fromMemory.SetColorRef(&c.colorRef);
    EXPECT_EQ(fromMemory, colour);
  }
}

TEST(MColor, GetColorRefReadsOtherKindsAsPlain) {
  for (int kind = 0; kind < 256; ++kind) {
    const MColor c(0x11, 0x22, 0x33, uint8_t(kind));
    // A kind such as 0xA9 adds no flag, so its reference is the plain 0x332211.
    const uint32_t flag = kind == 2 ? 0x1000000u : kind == 3 ? 0x2000000u : 0u;
    EXPECT_EQ(c.GetColorRef(), 0x332211u | flag) << kind;
  }
}

TEST(MColor, DibEntriesAreBlueGreenRed) {
  MColor c(5, 5, 5, 3);
  c.FromBGR(0x10, 0x20, 0x30);
  // The kind 3 set at the start must be reset to 0, since the three bytes carry none.
  ExpectColour(c, 0x30, 0x20, 0x10, 0);
  EXPECT_EQ(c.ToRGBQuad(), 0x00302010u);
  EXPECT_EQ(MColor(1, 2, 3, 2).ToRGBQuad(), 0x00010203u);
}

TEST(MColor, ScaleTruncatesEachChannelAndKeepsTheKind) {
  struct Case {
    MColor source;
    float factor;
    MColor expected;
  };
  // Truncation, not rounding: 3 * 0.5 = 1.5 gives 1, and 200 * 0.999 = 199.8 gives 199. A product
  // far beyond the integer range, as with 1e30, is expected to end as 0.
  const Case cases[] = {
      {{255, 128, 3, 3}, 0.5f, {127, 64, 1, 3}},
      {{200, 100, 50, 0}, 0.999f, {199, 99, 49, 0}},
      {{10, 20, 30, 2}, 1.0f, {10, 20, 30, 2}},
      {{200, 100, 0, 0}, 2.0f, {uint8_t(400), 200, 0, 0}},         // kept in 8 bits: 400 -> 144
      {{100, 0, 7, 0}, -0.5f, {uint8_t(-50), 0, uint8_t(-3), 0}},  // -3.5 truncates to -3
      {{1, 1, 1, 0}, 1e30f, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    MColor result(9, 9, 9, 9);
    result.Scale(c.source, c.factor);
    EXPECT_EQ(result, c.expected) << c.factor;
  }
}

TEST(MColor, NamedColours) {
  struct Case {
    const MColor& colour;
    int r, g, b;
  };
  const Case cases[] = {
      {MColor::Black, 0, 0, 0},        {MColor::White, 255, 255, 255},
      {MColor::Red, 255, 0, 0},        {MColor::Green, 0, 255, 0},
      {MColor::Blue, 0, 0, 255},       {MColor::Yellow, 255, 255, 0},
      {MColor::Magenta, 255, 0, 255},  {MColor::Cyan, 0, 255, 255},
      {MColor::DarkGrey, 64, 64, 64},  {MColor::LightGrey, 192, 192, 192},
      {MColor::DarkRed, 64, 0, 0},     {MColor::MidRed, 192, 0, 0},
      {MColor::DarkGreen, 0, 64, 0},   {MColor::MidGreen, 0, 192, 0},
      {MColor::DarkBlue, 0, 0, 64},    {MColor::MidBlue, 0, 0, 192},
      {MColor::DarkYellow, 64, 64, 0}, {MColor::MidYellow, 192, 192, 0},
  };
  for (const Case& c : cases) ExpectColour(c.colour, c.r, c.g, c.b, 0);
}

TEST(MColor, StreamFormIsRedGreenBlueKind) {
  TempFile temp;
  EXPECT_TRUE(MColor(1, 2, 3, 0x42).Write(temp.File()));
  EXPECT_TRUE(MColor(250, 0, 128, 2).Write(temp.File()));
  EXPECT_EQ(temp.Bytes(), (std::vector<uint8_t>{1, 2, 3, 0x42, 250, 0, 128, 2}));

  TempFile in({1, 2, 3, 0x42, 250, 0, 128, 2});
  MColor a, b;
  EXPECT_TRUE(a.Read(in.File()));
  EXPECT_TRUE(b.Read(in.File()));
  ExpectColour(a, 1, 2, 3, 0x42);
  ExpectColour(b, 250, 0, 128, 2);
}

TEST(MColor, ShortReadFailsAndLeavesTheColour) {
  for (size_t n = 0; n < 4; ++n) {
    // With three bytes the channels could be filled, but a read short of four must not store a
    // partial colour.
    TempFile in(std::vector<uint8_t>(n, 0x77));
    MColor c(1, 2, 3, 3);
    EXPECT_FALSE(c.Read(in.File())) << n;
    ExpectColour(c, 1, 2, 3, 3);
  }
}

TEST(MColor, WriteToAClosedFileFails) {
  MBinaryFile closed;
  EXPECT_FALSE(MColor::White.Write(closed));
}

}  // namespace
