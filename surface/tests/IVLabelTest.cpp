// The label object: its text placed as a mesh of glyph solids, fitted into the volume, the 3DD
// label record it fills, and its record byte for byte and in malformed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/MObjectRef.h"
#include "foundation/tests/RecordBytes.h"
#include "platform/MessageBoxService.h"
#include "surface/labels/MLabelFont.h"
#include "surface/objects/IVLabel.h"
#include "surface/objects/IVParSTLData.h"
#include "surface/tests/LabelFixtures.h"
#include "surface/tests/MeshObjectFixtures.h"

namespace {

using label_fixtures::FontBesideProgram;
using mesh_objects::F32;
using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

// Gives the placing tests a font, a volume and a sink for message boxes. A fatal failure in SetUp
// keeps the test body from running, so no label is placed without its font.
class LabelPlacing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(font_.IsReady());
    // PlaceOnAxis finds the glyphs through this file name, so the copy ties the label font to the
    // font made above.
    std::strcpy(labelFont_.fontFile, font_.Name());
    // The volume is static state shared by the labels of the whole program. Setting it before each
    // placing test makes the result independent of which tests ran earlier.
    IVLabel::SetDrawParams(200, 100, 50, 0, 0.5f, 0);
  }

  FontBesideProgram font_{label_fixtures::CubeGlyphFont()};
  MLabelFont labelFont_;
  ScriptMessageBoxSink boxes_;
  // Declared after boxes_, which it is built from. Members are destroyed in reverse order, so the
  // scope ends while its sink still exists.
  ScopedMessageBoxSink scope_{boxes_};
};

TEST_F(LabelPlacing, TheTextBecomesSolidsOfTheSizeAndDepthOnTheBaseline) {
  MObjectRef object("IVLabel");
  IVLabel& label = *IVLabel::From(object);
  ASSERT_TRUE(label.SetText("aa"));
  // The end given here supplies just a direction, 1 mm along x. PlaceOnAxis works out the length
  // and moves end to about 10 + 16 = 26.
  const float start[3] = {10, 20, 5}, along[3] = {11, 20, 5};
  std::memcpy(label.start, start, sizeof start);
  std::memcpy(label.end, along, sizeof along);
  label.size = 4;
  label.depth = 2;
  ASSERT_TRUE(label.PlaceOnAxis(labelFont_));
  EXPECT_EQ(label.GetTextMesh().GetMesh().TriangleCount(), 24);
  // r = 40001 / 10001: length 16 mm; corner 4 mm up, the centre between corner and end.
  EXPECT_NEAR(label.length, 16.0f, 1e-2f);
  EXPECT_EQ(label.size, 4.0f);
  // The length is 4 · 40001 / 10001 = 15.9988, so values that depend on it get a tolerance of
  // 0.01, while those that follow from start and size alone are compared exactly.
  EXPECT_NEAR(label.end[0], 26.0f, 1e-2f);
  EXPECT_EQ(label.end[1], 20.0f);
  EXPECT_EQ(label.corner[0], 10.0f);
  EXPECT_EQ(label.corner[1], 24.0f);
  EXPECT_NEAR(label.centre[0], 18.0f, 1e-2f);
  EXPECT_EQ(label.centre[1], 22.0f);
  float box[6];
  label.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
  // Lower and upper limits in turn for x, y and z: 10 to 26 along the text, 20 to 24 for the size
  // of 4, and 5 to 7 for the depth of 2.
  const float expected[6] = {10, 26, 20, 24, 5, 7};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], expected[k], 1e-2f) << k;

  // Seen from the bottom the text grows to −y; the centre moves with it.
  label.viewFromTop = 0;
  ASSERT_TRUE(label.PlaceOnAxis(labelFont_));
  EXPECT_EQ(label.corner[1], 16.0f);
  label.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
  EXPECT_NEAR(box[2], 16.0f, 1e-2f);
  EXPECT_NEAR(box[3], 20.0f, 1e-2f);
  EXPECT_NEAR(box[0], 10.0f, 1e-2f);
  EXPECT_NEAR(box[1], 26.0f, 1e-2f);
}

TEST_F(LabelPlacing, RelayoutKeepsTheCentreAndAFailedBuildKeepsTheMesh) {
  MObjectRef object("IVLabel");
  IVLabel& label = *IVLabel::From(object);
  ASSERT_TRUE(label.SetText("aa"));
  const float start[3] = {10, 20, 5}, along[3] = {11, 20, 5};
  std::memcpy(label.start, start, sizeof start);
  std::memcpy(label.end, along, sizeof along);
  label.size = 4;
  label.depth = 2;
  ASSERT_TRUE(label.PlaceOnAxis(labelFont_));
  const float centre[2] = {label.centre[0], label.centre[1]};
  label.Relayout(true, true);
  ASSERT_TRUE(label.PlaceOnAxis(labelFont_));
  EXPECT_EQ(label.end[0], label.start[0]);
  // The text now runs along y with the same length. Around the kept centre at y = 22 it reaches
  // from 14 to 30, where it used to lie along x from 10 to 26.
  EXPECT_NEAR(label.end[1] - label.start[1], 16.0f, 1e-2f);
  EXPECT_NEAR(label.centre[0], centre[0], 1e-2f);
  EXPECT_NEAR(label.centre[1], centre[1], 1e-2f);

  // A font that cannot be read: the old text mesh stays, the placement goes on.
  std::strcpy(labelFont_.fontFile, "no_such_font.fnx");
  MString error;
  EXPECT_FALSE(label.PlaceOnAxis(labelFont_, &error));
  // The 24 triangles come from the placement before the failed one; a mesh emptied ahead of
  // reading the font would give 0.
  EXPECT_EQ(label.GetTextMesh().GetMesh().TriangleCount(), 24);
}

TEST(IVLabelTest, FitSizeAndKeepInVolume) {
  IVLabel::SetDrawParams(40, 30, 20, 0, 0.5f, 0);
  EXPECT_EQ(IVLabel::GetXLimit(), 37.0f);
  EXPECT_EQ(IVLabel::GetYLimit(), 27.0f);
  IVLabel label;  // no mesh: the aspect is 1
  // Longer than the volume (y extent − 6 = 24): shortened, size the whole millimetres below.
  label.size = 30.5f;
  label.FitSize();
  EXPECT_EQ(label.length, 24.0f);
  EXPECT_EQ(label.size, 24.0f);
  // Never below 1 mm.
  IVLabel::SetDrawParams(6.5f, 6.5f, 20, 0, 0.5f, 0);
  label.size = 5;
  // An extent of 6.5 leaves 6.5 − 6 = 0.5 mm, which is 0 whole millimetres, so the lower bound of
  // 1 decides the size, and the length follows it.
  label.FitSize();
  EXPECT_EQ(label.size, 1.0f);
  EXPECT_EQ(label.length, 1.0f);

  // Against the lower edges: 3 mm inside in x and y, 0 in z; against the upper ones likewise,
  // with the depth limited to the volume's z extent.
  IVLabel::SetDrawParams(40, 30, 20, 0, 0.5f, 0);
  struct Case {
    float start[3], end[3], corner[3], depth;
    float startAfter[3], depthAfter;
  } cases[] = {
      {{-5, 1, -2}, {5, 1, -2}, {-5, 6, -2}, 2, {3, 3, 0}, 2},
      {{30, 24, 19}, {40, 24, 19}, {30, 29, 19}, 2, {27, 22, 18}, 2},
      {{10, 10, 4}, {20, 10, 4}, {10, 15, 4}, 25, {10, 10, 0}, 20},
  };
  // The first label is shifted by 8, 2 and 2. In the second, the end at x = 40 moves back to 37,
  // the corner at y = 29 to 27 and the top at z = 21 to 20, which puts start at 27, 22, 18. In the
  // third, the depth of 25 is cut to 20 and then fits only from z = 0.
  for (const Case& c : cases) {
    std::memcpy(label.start, c.start, sizeof c.start);
    std::memcpy(label.end, c.end, sizeof c.end);
    std::memcpy(label.corner, c.corner, sizeof c.corner);
    label.depth = c.depth;
    label.KeepInVolume();
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(label.start[k], c.startAfter[k]) << c.start[0] << " " << k;
    EXPECT_EQ(label.end[0] - label.start[0], 10.0f);
    EXPECT_EQ(label.corner[1] - label.start[1], 5.0f);
    EXPECT_EQ(label.depth, c.depthAfter);
  }

  // With a tilt the lower y limit follows z: 4 − z·s for s < 0.
  IVLabel::SetDrawParams(40, 30, 20, -30, 0.5f, 40);
  const float start[3] = {10, 0, 2}, end[3] = {20, 0, 2}, corner[3] = {10, 5, 2};
  std::memcpy(label.start, start, sizeof start);
  std::memcpy(label.end, end, sizeof end);
  std::memcpy(label.corner, corner, sizeof corner);
  label.depth = 2;
  // At the bottom of the text, z = 2, the tilted limit would be 4 + 2 · 0.5 = 5, but the top at z
  // = 4 asks for more. The larger limit counts, so the whole depth clears the slope.
  label.KeepInVolume();
  // z + depth = 4 gives the larger limit 4 + 4 · 0.5 = 6.
  EXPECT_NEAR(label.start[1], 6.0f, 1e-5f);
}

TEST(IVLabelTest, TheTextAndMaskLimits) {
  IVLabel label;
  const std::string longest(255, 'x');
  EXPECT_TRUE(label.SetText(longest.c_str()));
  // A text that is too long is refused, not shortened, and the one set before it stays, as the
  // length of 255 below confirms.
  EXPECT_FALSE(label.SetText((longest + "x").c_str()));
  EXPECT_EQ(label.GetText().GetLength(), 255);
  EXPECT_TRUE(label.SetMask(15));
  EXPECT_FALSE(label.SetMask(16));
  EXPECT_FALSE(label.SetMask(-1));
  EXPECT_EQ(label.GetMask(), 15);

  // The par: mode 1, second colour black, third the line colour.
  MObjectRef record = label.CreatePar();
  IVParSTLData* par = IVParSTLData::From(record.GetObject());
  ASSERT_NE(par, nullptr);
  EXPECT_EQ(par->displayMode, 1);
  EXPECT_EQ(par->colors[1], MColor(0, 0, 0));
  EXPECT_EQ(par->colors[2], par->IVParBaseLine::color);
}

TEST(IVLabelTest, FillsThe3ddLabelRecord) {
  IVLabel label;
  ASSERT_TRUE(label.SetText("Left"));
  ASSERT_TRUE(label.SetMask(2));
  const float start[3] = {10, 20, 4}, end[3] = {26, 20, 4};
  std::memcpy(label.start, start, sizeof start);
  std::memcpy(label.end, end, sizeof end);
  label.length = 16;
  label.depth = 3;
  MLabelFont record;
  ASSERT_TRUE(label.FillLabelRecord(record, 0.5f, 100, 0, 50));
  // k = 240 per mm.
  EXPECT_EQ(record.startX, 2400);
  EXPECT_EQ(record.startY, 4800);
  EXPECT_EQ(record.endX, 2400 + 3840);
  EXPECT_EQ(record.endY, 4800);
  EXPECT_EQ(record.angle, 0);
  EXPECT_FLOAT_EQ(record.pixelSize, 0.5f / 240);
  // The passed offset of 100 is added to the label's z, 100 + 4 = 104, and the depth of 3 gives
  // the top at 107.
  EXPECT_EQ(record.zBottom, 104.0f);
  EXPECT_EQ(record.zTop, 107.0f);
  EXPECT_STREQ(record.text, "Left");
  // The record counts masks from 1, so the label's mask 2 is stored as 3.
  EXPECT_EQ(record.maskNumber, 3);
  EXPECT_EQ(record.mirrored, 0);

  // A vertical label seen from the bottom, down the y axis.
  const float down[3] = {10, 4, 4};
  std::memcpy(label.end, down, sizeof down);
  label.viewFromTop = 0;
  ASSERT_TRUE(label.FillLabelRecord(record, 0.5f, 100, 0, 50));
  EXPECT_EQ(record.angle, 270);
  EXPECT_EQ(record.endY, 4800 - 3840);
  EXPECT_EQ(record.mirrored, 1);

  // A pixel size of 0 (or not finite) skips the label with a message; the record stays.
  for (float pixelSize : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    // A fresh record for each value, so its empty text and zero startX show that a refusal writes
    // nothing. NaN needs its own case because it compares false with every number and would slip
    // past a plain test for values at or below 0.
    MLabelFont untouched;
    MString error;
    EXPECT_FALSE(label.FillLabelRecord(untouched, pixelSize, 100, 0, 50, &error));
    EXPECT_NE(std::string(error.c_str()).find("skipped"), std::string::npos);
    EXPECT_EQ(untouched.text[0], '\0');
    EXPECT_EQ(untouched.startX, 0);
  }
}

// The "DATA" fields of a label.
Bytes Fields(const float start[3], const float end[3], float size, float length, float depth,
             int32_t mask, uint8_t fromTop, const std::string& text) {
  // Nine floats, the mask, the side byte and a two-byte length make 36 + 4 + 1 + 2 = 43 fixed
  // bytes. The text follows without a terminator.
  Bytes out;
  for (int k = 0; k < 3; ++k) out = out + F32(start[k]);
  for (int k = 0; k < 3; ++k) out = out + F32(end[k]);
  // The text length goes low byte first, so 300 is stored as 44, 1.
  out = out + F32(size) + F32(length) + F32(depth) + U32(uint32_t(mask)) + Bytes{fromTop} +
        Bytes{uint8_t(text.size()), uint8_t(text.size() >> 8)};
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

// These values are exact in binary floating point, so the fields can be compared for equality
// after writing and reading.
const float kStart[3] = {1.5f, 2, 3};
const float kEnd[3] = {17.5f, 2, 3};

TEST(IVLabelTest, TheRecordByteForByte) {
  MObjectRef object("IVLabel");
  IVLabel* label = IVLabel::From(object);
  ASSERT_NE(label, nullptr);
  std::memcpy(label->start, kStart, sizeof kStart);
  std::memcpy(label->end, kEnd, sizeof kEnd);
  label->size = 4;
  label->length = 16;
  label->depth = 2.5f;
  label->viewFromTop = 0;
  ASSERT_TRUE(label->SetMask(7));
  ASSERT_TRUE(label->SetText("Top"));
  const Bytes data = Fields(kStart, kEnd, 4, 16, 2.5f, 7, 0, "Top");
  EXPECT_EQ(data.size(), IVLabel::kFixedFieldBytes + 3);
  const Bytes expected = Chunk("ILABEL", 2, 1, Chunk("DATA", 1, 0, data));
  MemStream written;
  ASSERT_TRUE(label->Write(written.file));
  EXPECT_EQ(written.Contents(), expected);

  // The copy has every field.
  MObjectRef copy;
  copy.AssignObject(label->CreateNew());
  ASSERT_NE(IVLabel::From(copy), nullptr);
  EXPECT_EQ(IVLabel::From(copy)->GetText(), "Top");
  EXPECT_EQ(IVLabel::From(copy)->GetMask(), 7);
  EXPECT_EQ(IVLabel::From(copy)->depth, 2.5f);
  EXPECT_EQ(IVLabel::From(copy)->end[0], 17.5f);

  // What the reader refuses is not written: a label never sized.
  IVLabel unsized;
  MemStream refused;
  EXPECT_FALSE(unsized.Write(refused.file));
  // The refusal has to come before the first byte is written, or the stream would keep part of a
  // record.
  EXPECT_EQ(refused.Contents().size(), 0u);

  MemStream in(expected);
  MObjectRef read;
  // The reference starts empty, so ReadObject has to create the label from the record's tag before
  // its fields can be read.
  ASSERT_TRUE(read.ReadObject(in.file));
  IVLabel* back = IVLabel::From(read);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetText(), "Top");
  EXPECT_EQ(back->GetMask(), 7);
  EXPECT_EQ(back->viewFromTop, 0);
  EXPECT_EQ(back->size, 4.0f);
  EXPECT_EQ(back->length, 16.0f);
  EXPECT_EQ(back->depth, 2.5f);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(back->start[k], kStart[k]);
    EXPECT_EQ(back->end[k], kEnd[k]);
  }
}

TEST(IVLabelTest, MalformedAndOlderRecords) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float badStart[3] = {inf, 0, 0};
  const Bytes good = Fields(kStart, kEnd, 4, 16, 2, 3, 1, "ok");
  const Bytes cut(good.begin(), good.end() - 1);
  // 300 fits the two-byte length field but passes the limit of 255 characters. The case table
  // keeps a pointer into longest, which therefore has to outlive it.
  const std::string longest(255, 'y'), tooLong(300, 'z');
  struct Case {
    const char* name;
    Bytes record;
    bool result;
    const char* text;  // afterwards; the label starts with "old"
  } cases[] = {
      {"nested", Chunk("ILABEL", 2, 1, Chunk("DATA", 1, 0, good)), true, "ok"},
      {"flat 1.0", Chunk("ILABEL", 1, 0, good), true, "ok"},
      {"flat 0.0", Chunk("ILABEL", 0, 0, good), false, "old"},
      {"DATA 2.0", Chunk("ILABEL", 2, 1, Chunk("DATA", 2, 0, good)), false, "old"},
      {"no DATA", Chunk("ILABEL", 2, 1, Chunk("NOTE", 1, 0, Bytes{1})), true, "old"},
      {"text cut short", Chunk("ILABEL", 2, 1, Chunk("DATA", 1, 0, cut)), false, "old"},
      {"fixed fields cut short",
       Chunk("ILABEL", 2, 1, Chunk("DATA", 1, 0, Bytes(good.begin(), good.begin() + 40))), false,
       "old"},
      {"DATA longer than the record",
       Chunk("ILABEL", 2, 1, ChunkWithLength("DATA", 1, 0, 200, good)), false, "old"},
      {"255 characters",
       Chunk("ILABEL", 2, 1, Chunk("DATA", 1, 0, Fields(kStart, kEnd, 4, 16, 2, 3, 1, longest))),
       true, longest.c_str()},
      {"300 characters",
       Chunk("ILABEL", 2, 1, Chunk("DATA", 1, 0, Fields(kStart, kEnd, 4, 16, 2, 3, 1, tooLong))),
       false, "old"},
      {"start not finite",
       Chunk("ILABEL", 2, 1, Chunk("DATA", 1, 0, Fields(badStart, kEnd, 4, 16, 2, 3, 1, "x"))),
       false, "old"},
      {"size NaN",
       Chunk("ILABEL", 2, 1, Chunk("DATA", 1, 0, Fields(kStart, kEnd, nan, 16, 2, 3, 1, "x"))),
       false, "old"},
      {"size 0",
       Chunk("ILABEL", 2, 1, Chunk("DATA", 1, 0, Fields(kStart, kEnd, 0, 16, 2, 3, 1, "x"))), false,
       "old"},
      {"depth negative",
       Chunk("ILABEL", 2, 1, Chunk("DATA", 1, 0, Fields(kStart, kEnd, 4, 16, -2, 3, 1, "x"))),
       false, "old"},
      {"length infinite",
       Chunk("ILABEL", 2, 1, Chunk("DATA", 1, 0, Fields(kStart, kEnd, 4, inf, 2, 3, 1, "x"))),
       false, "old"},
      {"mask 16",
       Chunk("ILABEL", 2, 1, Chunk("DATA", 1, 0, Fields(kStart, kEnd, 4, 16, 2, 16, 1, "x"))),
       false, "old"},
      {"mask −1",
       Chunk("ILABEL", 2, 1, Chunk("DATA", 1, 0, Fields(kStart, kEnd, 4, 16, 2, -1, 1, "x"))),
       false, "old"},
      {"another tag", Chunk("IVSEC", 2, 1, Chunk("DATA", 1, 0, good)), false, "old"},
  };
  for (const Case& c : cases) {
    IVLabel label;
    ASSERT_TRUE(label.SetText("old"));
    // 9 differs from the 4 in the valid records, so the size tells whether the fixed fields were
    // taken over.
    label.size = 9;
    MemStream in(c.record);
    // A failed Read must change nothing. Where the text is cut short, a valid size of 4 stands in
    // front of the damage and still must not reach the label, so fields cannot be stored as they
    // are read.
    EXPECT_EQ(label.Read(in.file), c.result) << c.name;
    EXPECT_EQ(std::string(label.GetText().c_str()), c.text) << c.name;
    // The result alone does not decide the size: a record without DATA reads successfully but
    // leaves the label as it was, so the text is looked at too.
    EXPECT_EQ(label.size, c.result && std::string(c.text) != "old" ? 4.0f : 9.0f) << c.name;
  }
}

}  // namespace
