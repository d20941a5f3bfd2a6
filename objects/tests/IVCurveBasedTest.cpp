// The curve base: cutting its polyline with coordinate planes, nearness, drawing in 3D and on
// slice views, and its record byte for byte and in malformed forms.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "foundation/MUID.h"
#include "foundation/tests/RecordBytes.h"
#include "objects/IVAxis.h"
#include "objects/IVCurveBased.h"
#include "objects/IVParCurveBased.h"
#include "objects/tests/RecordingEngine.h"
#include "platform/gdi/tests/GdiTestSupport.h"

namespace {

using vx::platform::testing::Canvas;

// A curve that notes its rebuilds.
class TestCurve : public IVCurveBased {
 public:
  // IVObject is a virtual base, so the most derived class has to construct it, and any initialiser
  // for it in IVCurveBased is ignored here.
  TestCurve() : IVObject(7) {}
  // Only the tolerance is noted and no points are made, so the points given by SetPoints survive a
  // rebuild.
  void Rebuild(float chordTolerance) override { rebuilds.push_back(chordTolerance); }
  std::vector<float> rebuilds;
};

// Answers a request for a clip record with the plane z = sliceZ, so that Draw2D has a known plane
// to cut the curve with. Every record, clip or not, then goes on to RecordingEngine.
class SliceEngine : public RecordingEngine {
 public:
  void GetDrawParameters(IVPar& record) override {
    if (IVParClip* clip = IVParClip::From(&record)) {
      clip->normal[0] = clip->normal[1] = 0, clip->normal[2] = 1;
      clip->point[0] = clip->point[1] = 0, clip->point[2] = sliceZ;
    }
    RecordingEngine::GetDrawParameters(record);
  }
  float sliceZ = 5;
};

// Both results are flat float arrays: three values make one crossing, and six make one segment
// lying in the plane. A point within a small distance of the plane counts as in it, which is why z
// = 5.005 belongs to the plane z = 5.
TEST(IVCurveBasedTest, CutsWithCoordinatePlanes) {
  TestCurve curve;
  const float xyz[] = {0, 0, 4, 2, 4, 6, 2, 4, 6.005f, 3, 3, 5.005f, 3, 3, 5};
  ASSERT_TRUE(curve.SetPoints(xyz, 5));
  const float q[3] = {0, 0, 5}, up[3] = {0, 0, 1};
  ASSERT_TRUE(curve.ComputeSection(q, up));
  // 4 → 6 crosses halfway; 6 → 6.005 stays above; 6.005 → 5.005 ends in the plane; the last
  // two both lie in it.
  ASSERT_EQ(curve.crossings.GetCount(), 3u);
  // The first segment runs from (0, 0, 4) to (2, 4, 6) and meets z = 5 halfway, at (1, 2, 5).
  EXPECT_FLOAT_EQ(curve.crossings.GetData()[0], 1.0f);
  EXPECT_FLOAT_EQ(curve.crossings.GetData()[1], 2.0f);
  EXPECT_EQ(curve.crossings.GetData()[2], 5.0f);
  ASSERT_EQ(curve.planeSegments.GetCount(), 6u);
  // The end keeps its own height of 5.005 and is not moved onto the plane.
  EXPECT_EQ(curve.planeSegments.GetData()[2], 5.005f);
  EXPECT_EQ(curve.planeSegments.GetData()[5], 5.0f);
  // A plane that is not perpendicular to an axis cuts nothing.
  const float slanted[3] = {0, 0.6f, 0.8f};
  // The cut succeeds with no result, and the empty arrays show that each call discards what the
  // previous one found.
  ASSERT_TRUE(curve.ComputeSection(q, slanted));
  EXPECT_EQ(curve.crossings.GetCount(), 0u);
  EXPECT_EQ(curve.planeSegments.GetCount(), 0u);
  // One point forms no segment, so even a valid plane leaves both arrays empty, and the call still
  // returns true.
  TestCurve single;
  ASSERT_TRUE(single.SetPoints(xyz, 1));
  ASSERT_TRUE(single.ComputeSection(q, up));
  EXPECT_EQ(single.crossings.GetCount() + single.planeSegments.GetCount(), 0u);
}

TEST(IVCurveBasedTest, Nearness) {
  TestCurve curve;
  // A curve without points is infinitely far for practical purposes, so it is never the nearest
  // one.
  EXPECT_EQ(curve.DistanceToCurve(Point3f(0, 0, 0)), FLT_MAX);
  // The last two points coincide. Their segment has no length, and it must not spoil the distance
  // found on the first one.
  const float xyz[] = {0, 0, 0, 10, 0, 0, 10, 0, 0};
  ASSERT_TRUE(curve.SetPoints(xyz, 3));
  EXPECT_FLOAT_EQ(curve.DistanceToCurve(Point3f(5, 3, 0)), 3.0f);
  EXPECT_EQ(curve.DistanceToCurve(Point3f(0, 0, 0)), 0.0f);
  EXPECT_TRUE(curve.IsNearCurve(Point3f(5, 0.5f, 0), 1.0f));
  EXPECT_FALSE(curve.IsNearCurve(Point3f(5, 2, 0), 1.0f));
  // The point lies on the line extended beyond the start, at distance 0 from that line but 5 from
  // the curve, so distances have to stop at the segment ends.
  EXPECT_FALSE(curve.IsNearCurve(Point3f(-5, 0, 0), 1.0f));
}

TEST(IVCurveBasedTest, DrawingAndAxes) {
  TestCurve curve;
  curve.color = MColor(0, 0, 255);
  MObjectRef record = curve.CreatePar();
  IVParCurveBased* par = IVParCurveBased::From(record.GetObject());
  ASSERT_NE(par, nullptr);
  EXPECT_EQ(par->drawPass, 4);
  EXPECT_EQ(par->penWidth, 1);
  SliceEngine engine;
  const float one[] = {1, 1, 1};
  ASSERT_TRUE(curve.SetPoints(one, 1));
  ASSERT_TRUE(curve.Draw3D(engine, par));
  EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "DrawLine"), 0);
  // Four points give three lines in 3D. Against z = 5 the first segment crosses halfway at x = 15,
  // the second stays at z = 6 and leaves no mark, and the third runs straight down at x = 30.
  const float xyz[] = {10, 10, 4, 20, 10, 6, 30, 10, 6, 30, 10, 4};
  ASSERT_TRUE(curve.SetPoints(xyz, 4));
  ASSERT_TRUE(curve.Draw3D(engine, par));
  EXPECT_EQ(engine.lines.size(), 3u);

  engine.sliceState = true;
  const uint32_t blue = 0x0000FF, white = 0xFFFFFF;
  // A pass other than the record's drawPass of 4 returns true but draws nothing.
  Canvas wrongPass(40, 40);
  ASSERT_TRUE(curve.Draw2D(engine, par, wrongPass.dc(), 2));
  EXPECT_EQ(wrongPass.At(15, 10), white);
  Canvas cut(40, 40);
  ASSERT_TRUE(curve.Draw2D(engine, par, cut.dc(), 4));
  vx::platform::testing::SavePicture(cut.hdc(), "curve_crossings.png");
  // Crossings at x = 15 and x = 30: crosses of three pixels each way.
  for (int32_t d : {-1, 0, 1}) {
    EXPECT_EQ(cut.At(15 + d, 10), blue);
    EXPECT_EQ(cut.At(15, 10 + d), blue);
  }
  EXPECT_EQ(cut.At(17, 10), white);
  EXPECT_EQ(cut.At(30, 10), blue);
  // The pass is read from the record at drawing time, so the same curve now shows in pass 2.
  par->drawPass = 2;
  Canvas moved(40, 40);
  ASSERT_TRUE(curve.Draw2D(engine, par, moved.dc(), 2));
  EXPECT_EQ(moved.At(15, 10), blue);

  // SetAxis rebuilds with 0.01.
  IVAxisOrient axis;
  // The axis lives on the stack, so its count is made permanent before SetAxis hands it to the
  // curve.
  axis.SetRefCount(MRefCounted::kPermanentCount);
  ASSERT_TRUE(curve.SetAxis(&axis));
  // The single entry also shows that neither SetPoints nor drawing triggered a rebuild.
  EXPECT_EQ(curve.rebuilds, std::vector<float>{0.01f});
  MTransform shift;
  shift.SetTranslationFor(0, 0, 0, 1, 2, 3);
  // The stored points themselves are moved: (10, 10, 4) becomes (11, 12, 7).
  ASSERT_TRUE(curve.ApplyTransform(shift));
  EXPECT_EQ(curve.points.GetData()[0], 11.0f);
  EXPECT_EQ(curve.points.GetData()[2], 7.0f);
}

// The base-class part of the curve's record with all its values zero, shared by the byte
// comparison and the "no DATA" case.
Bytes Dependent() {
  return Chunk("IVDEPD", 2, 1,
               Chunk("MDEPD", 2, 1, Chunk("DATA", 2, 0, U32(0) + U32(0) + U32(0) + U32(0))) +
                   Chunk("DATA", 2, 0, Bytes{0, 0}));
}

TEST(IVCurveBasedTest, TheRecordByteForByteAndMalformed) {
  MObjectRef object = MUID::FindOrCreate({51, 52}, &IVCurveBased::classIVCurveBased);
  IVCurveBased* curve = IVCurveBased::From(object);
  ASSERT_NE(curve, nullptr);
  curve->color = MColor(1, 2, 3);
  curve->showSectionIn3D = 1;
  const float xyz[] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(curve->SetPoints(xyz, 2));
  // The curve's own five bytes start with the colour 1, 2, 3 and end with showSectionIn3D. The
  // points are not part of the record, whereas CreateNew below does carry them over.
  const Bytes expected =
      Chunk("IVCRVB", 2, 1,
            Chunk("MUID", 2, 0, U32(51) + U32(52)) + Dependent() +
                Chunk("DATA", 1, 0, Bytes{1, 2, 3, 0, 1}));
  MemStream written;
  ASSERT_TRUE(curve->Write(written.file));
  EXPECT_EQ(written.Contents(), expected);
  MObjectRef copy;
  copy.AssignObject(curve->CreateNew());
  ASSERT_NE(IVCurveBased::From(copy), nullptr);
  EXPECT_EQ(IVCurveBased::From(copy)->GetPointCount(), 2u);
  EXPECT_EQ(IVCurveBased::From(copy)->color, MColor(1, 2, 3));

  // A flat record holds the five bytes directly, a nested one wraps them in a DATA chunk.
  // Truncated data fails and leaves the colour untouched, even though the red byte 7 was present.
  // A DATA chunk of version 2.0, or none at all, is passed over and the read still succeeds.
  struct Case {
    const char* name;
    Bytes record;
    bool result;
    uint8_t red;  // afterwards; the curve starts white
  } cases[] = {
      {"nested", expected, true, 1},
      {"flat 1.0", Chunk("IVCRVB", 1, 0, Bytes{7, 2, 3, 0, 1}), true, 7},
      {"flat 0.0", Chunk("IVCRVB", 0, 0, Bytes{7, 2, 3, 0, 1}), false, 255},
      {"flat short", Chunk("IVCRVB", 1, 0, Bytes{7, 2, 3, 0}), false, 255},
      {"DATA short", Chunk("IVCRVB", 2, 1, Chunk("DATA", 1, 0, Bytes{7, 2})), false, 255},
      {"DATA 2.0", Chunk("IVCRVB", 2, 1, Chunk("DATA", 2, 0, Bytes{7, 2, 3, 0, 1})), true, 255},
      {"no DATA", Chunk("IVCRVB", 2, 1, Dependent()), true, 255},
  };
  // The handle to the curve with id {51, 52} is let go before the loop, where the "nested" record
  // brings the same id to another curve.
  object = MObjectRef();
  for (const Case& c : cases) {
    // Each case gets a new white curve, so a red of 255 means that no colour was taken over.
    TestCurve fresh;
    MemStream in(c.record);
    EXPECT_EQ(fresh.Read(in.file), c.result) << c.name;
    EXPECT_EQ(fresh.color.red, c.red) << c.name;
  }
}

}  // namespace
