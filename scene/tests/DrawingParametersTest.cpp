// Drawing parameters taken from records, the routine selection, points and lines.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "scene/render/MRenderEngine.h"
#include "scene/tests/DibTestSupport.h"
#include "scene/tests/SceneFixtures.h"

namespace {

using Engine = MRenderEngine;

// An engine of the format at 16 x 8, the chain built for frame drawing with the identity
// placement and a view window mapped 1:1 onto the frame.
struct Rig {
  // The settings take the flags before the format, the reverse of this constructor's own
  // parameters. The palette, the settings and the size are all in place before the chain is built,
  // because BuildViewTransform comes last and works for the 16 x 8 frame.
  explicit Rig(uint32_t format, uint32_t flags = IVParEngine::kClipPlane) {
    palette = GreyPalette();
    engine.SetPalette(palette);
    engine.SetSettings(IVParEngine(flags, format, 15));
    int32_t w = 16, h = 8;
    engine.Resize(w, h);
    engine.BuildViewTransform(IVEngine::kModeFrame);
  }
  MHandle<MPalette> palette;
  Engine engine;
};

// The rig's default flags leave kClipPlane on, so the record's enabled field alone decides between
// the clipped and the unclipped routines. FakeRecord carries point, line, triangle and clip parts
// together, which lets one SetDrawParameters call select three routines at once. Format 4 has no
// routines, and its empty ones are chosen even with the clip enabled.
TEST(DrawingParametersTest, RoutinesFollowFormatAndClip) {
  struct Case {
    uint32_t format;
    bool clip;
    Engine::PointRoutine point;
    Engine::LineRoutine line;
    Engine::TriangleRoutine triangle;
  };
  const Case cases[] = {
      {1, false, &Engine::PointIndexed, &Engine::LineIndexed, &Engine::Triangle<1, false, 3>},
      {1, true, &Engine::PointIndexedClipped, &Engine::LineIndexedClipped,
       &Engine::Triangle<1, true, 3>},
      {2, false, &Engine::PointRGB, &Engine::LineRGB, &Engine::Triangle<2, false, 3>},
      {2, true, &Engine::PointRGBClipped, &Engine::LineRGBClipped, &Engine::Triangle<2, true, 3>},
      {8, false, &Engine::PointLayered, &Engine::LineLayered, &Engine::Triangle<8, false, 3>},
      {8, true, &Engine::PointLayeredClipped, &Engine::LineLayeredClipped,
       &Engine::Triangle<8, true, 3>},
      {4, true, &Engine::NoPoint, &Engine::NoLine, &Engine::NoTriangle},
  };
  for (const Case& c : cases) {
    Rig rig(c.format);
    MObjectRef made("FakeRecord");
    FakeRecord& record = *FakeRecord::From(made);
    record.IVParTriangle::count = 3;
    record.IVParClip::enabled = c.clip ? 1 : 0;
    EXPECT_TRUE(rig.engine.SetDrawParameters(record, 1));
    EXPECT_EQ(rig.engine.GetPointRoutine(), c.point) << c.format << c.clip;
    EXPECT_EQ(rig.engine.GetLineRoutine(), c.line) << c.format << c.clip;
    EXPECT_EQ(rig.engine.GetTriangleRoutine(), c.triangle) << c.format << c.clip;
    // A record with enabled = 0 selects unclipped routines but leaves the engine's own flag set,
    // so a later record can turn clipping on again.
    EXPECT_NE(rig.engine.GetSettings().renderFlags & IVParEngine::kClipPlane, 0u);
  }
}

// The count of the triangle part serves as the mode and becomes the last template argument of the
// routine. Only 1, 3, 5 and 7 find one in this table; 0, the even value 2, 9 and the negative
// value fall to NoTriangle and not to a neighbouring mode.
TEST(DrawingParametersTest, TriangleModesSelectTheirRoutineAndOthersDrawNothing) {
  struct Case {
    int32_t mode;
    Engine::TriangleRoutine routine;
  };
  for (const Case& c :
       {Case{1, &Engine::Triangle<2, false, 1>}, Case{3, &Engine::Triangle<2, false, 3>},
        Case{5, &Engine::Triangle<2, false, 5>}, Case{7, &Engine::Triangle<2, false, 7>},
        Case{0, &Engine::NoTriangle}, Case{2, &Engine::NoTriangle}, Case{9, &Engine::NoTriangle},
        Case{-1, &Engine::NoTriangle}}) {
    // Flags of 0 keep the engine's clip flag off, which fixes the second template argument at
    // false for all cases.
    Rig rig(2, 0);
    IVParTriangle part;
    part.count = c.mode;
    rig.engine.SetDrawParameters(part, 1);
    EXPECT_EQ(rig.engine.GetTriangleRoutine(), c.routine) << c.mode;
  }
  // An empty slot is called like any other and draws nothing.
  Rig rig(IVEngine::kPixelNone);
  // Points and lines report through their result that nothing was drawn. The triangle call has no
  // result to check, so the test only requires that it returns.
  EXPECT_FALSE(rig.engine.DrawPoint({2, 2, 0}));
  EXPECT_FALSE(rig.engine.DrawLine({0, 0, 0}, {5, 5, 0}));
  rig.engine.DrawTriangle({0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {0, 0, 1});
}

// Two records follow each other on one engine. The first sets all parts with the clip on; the
// second holds a triangle part alone. The triangle routine is chosen anew without a clip, while
// the point and line state, including the clipped point routine, stays as the first record left
// it.
TEST(DrawingParametersTest, ARecordWithOnlyATrianglePartDrawsWithoutClip) {
  Rig rig(2);
  MObjectRef made("FakeRecord");
  FakeRecord& full = *FakeRecord::From(made);
  full.IVParBasePoint::color = MColor(1, 2, 3);
  full.IVParBaseLine::color = MColor(4, 5, 6);
  full.IVParTriangle::count = 1;
  ASSERT_TRUE(rig.engine.SetDrawParameters(full, 1));
  // The extra parentheses keep the macro from splitting the template arguments at their commas.
  EXPECT_EQ(rig.engine.GetTriangleRoutine(), (&Engine::Triangle<2, true, 1>));
  IVParTriangle only;
  only.colors[2] = MColor(9, 9, 9);
  ASSERT_TRUE(rig.engine.SetDrawParameters(only, 0));
  // The new part never sets count, so mode 1 comes from its default.
  EXPECT_EQ(rig.engine.GetTriangleRoutine(), (&Engine::Triangle<2, false, 1>));
  EXPECT_EQ(rig.engine.GetPointRoutine(), &Engine::PointRGBClipped);
  EXPECT_EQ(rig.engine.GetPointPart().color, MColor(1, 2, 3));
  EXPECT_EQ(rig.engine.GetLinePart().color, MColor(4, 5, 6));
  EXPECT_EQ(rig.engine.GetTrianglePart().colors[2], MColor(9, 9, 9));
  EXPECT_NE(rig.engine.GetSettings().renderFlags & IVParEngine::kClipPlane, 0u);
  // A record without any part.
  IVParEngine none;
  EXPECT_FALSE(rig.engine.SetDrawParameters(none, 1));
}

// Clipping needs both the engine's flag and the record's enabled field. The record leaves enabled
// at its default, which the test above shows to be on, yet flags of 0 still give the unclipped
// routines.
TEST(DrawingParametersTest, AnEnabledClipWithoutTheEngineFlagSelectsUnclippedRoutines) {
  Rig rig(2, 0);
  MObjectRef made("FakeRecord");
  FakeRecord& record = *FakeRecord::From(made);
  ASSERT_TRUE(rig.engine.SetDrawParameters(record, 1));
  EXPECT_EQ(rig.engine.GetPointRoutine(), &Engine::PointRGB);
  EXPECT_EQ(rig.engine.GetTriangleRoutine(), (&Engine::Triangle<2, false, 1>));
}

// The normal (0, 0, 4) has length 4 and is stored as (0, 0, 1).
TEST(DrawingParametersTest, TheClipPlaneIsNormalisedAndTurnedIntoFrameDepths) {
  Rig rig(2);
  IVParClip clip;
  clip.normal[0] = 0, clip.normal[1] = 0, clip.normal[2] = 4;
  clip.point[0] = 0, clip.point[1] = 0, clip.point[2] = 5;
  ASSERT_TRUE(rig.engine.SetDrawParameters(clip, 0));
  EXPECT_EQ(rig.engine.GetClipPart().normal[2], 1.0f);
  float c, a, b;
  rig.engine.GetClipPlane(c, a, b);
  // The view window is (0, 0, 0, 0) here: every scale of the chain is that of an empty window.
  EXPECT_TRUE(std::isfinite(c));
  // A normal of length 0 stays as it is and cuts nothing away.
  clip.normal[2] = 0;
  // Dividing a zero normal by its length would give NaN, so the part keeps the zeros and the plane
  // comes back as FLT_MAX with two zero coefficients.
  ASSERT_TRUE(rig.engine.SetDrawParameters(clip, 0));
  EXPECT_EQ(rig.engine.GetClipPart().normal[2], 0.0f);
  rig.engine.GetClipPlane(c, a, b);
  EXPECT_EQ(c, FLT_MAX);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 0.0f);
}

// Conversion runs both ways: format 1 turns RGB colours into palette indices, and format 2 turns
// palette indices into RGB colours. The stored part is converted, so the drawing routines find a
// colour ready to write.
TEST(DrawingParametersTest, ColoursAreConvertedToThePixelFormat) {
  {
    Rig rig(1);
    IVParBasePoint point;
    point.color = MColor(100, 101, 99);
    rig.engine.SetDrawParameters(point, 1);
    // In the grey ramp the entry (100, 100, 100) lies nearest to (100, 101, 99), and its index 100
    // goes into the first component.
    EXPECT_EQ(rig.engine.GetPointPart().color, MColor(100, 0, 0, MColor::kPaletteIndex));
    ASSERT_TRUE(rig.engine.DrawPoint({5, 5, 0}));
    EXPECT_EQ(rig.engine.GetIndexedImage().GetPixelAddress(5, 5)[0], 100);
  }
  {
    Rig rig(2);
    IVParBaseLine line;
    line.color = MColor(77, 0, 0, MColor::kPaletteIndex);
    rig.engine.SetDrawParameters(line, 1);
    EXPECT_EQ(rig.engine.GetLinePart().color, MColor(77, 77, 77));
    ASSERT_TRUE(rig.engine.DrawLine({0, 3, 0}, {10, 3, 0}));
    // Row 3 starts at byte 3 * 16 * 4 = 192, since the frame is 16 pixels wide with 4 bytes each.
    // Pixel 4 then begins 16 bytes further on, and bytes 0 and 2 are two of its colour components.
    const uint8_t* row = rig.engine.GetTrueColourFrame().GetPixelArray().GetData() + 3 * 16 * 4;
    EXPECT_EQ(row[4 * 4 + 0], 77);
    EXPECT_EQ(row[4 * 4 + 2], 77);
  }
}

TEST(DrawingParametersTest, AnEmptyDepthListEmptiesTheRampTable) {
  Rig rig(1);
  IVParDepth depth;
  for (uint8_t start : {0, 64, 128}) {
    // Inserting at the current count appends. The slot is checked for null before the colour is
    // written through it.
    MColor* slot = depth.colors.InsertAt(depth.colors.GetCount(), IVParDepth::kGrowBy);
    ASSERT_NE(slot, nullptr);
    *slot = MColor(start, 1, 2);
  }
  depth.minIntensity = 0.25f;
  ASSERT_TRUE(rig.engine.SetDrawParameters(depth, 0));
  // The first component of each colour is taken as a ramp start; the other two, 1 and 2, do not
  // show up in the table.
  EXPECT_EQ(rig.engine.GetRampStarts(), std::vector<uint8_t>({0, 64, 128}));
  EXPECT_EQ(rig.engine.GetDepthPart().colors.GetCount(), 3u);
  IVParDepth empty;
  // An empty list counts as a depth part like any other: it replaces the three starts instead of
  // leaving them in force.
  ASSERT_TRUE(rig.engine.SetDrawParameters(empty, 0));
  EXPECT_TRUE(rig.engine.GetRampStarts().empty());
}

// Once a record with the override flag is accepted, records without it change nothing until
// another record carries the flag itself.
TEST(DrawingParametersTest, TheOverrideFlagKeepsTheStateAgainstRecordsWithoutIt) {
  Rig rig(2);
  IVParBasePoint keep;
  keep.color = MColor(10, 20, 30);
  keep.overrideFlag = 1;
  ASSERT_TRUE(rig.engine.SetDrawParameters(keep, 1));
  EXPECT_EQ(rig.engine.GetOverrideFlag(), 1);
  IVParBasePoint other;
  other.color = MColor(1, 1, 1);
  // The call returns true although the colour is held back, so the result does not tell whether
  // the state changed.
  EXPECT_TRUE(rig.engine.SetDrawParameters(other, 1));
  EXPECT_EQ(rig.engine.GetPointPart().color, MColor(10, 20, 30));
  // Saved and given back, the flag travels along.
  MObjectRef made("FakeRecord");
  FakeRecord& saved = *FakeRecord::From(made);
  rig.engine.GetDrawParameters(saved);
  EXPECT_EQ(saved.IVParBasePoint::color, MColor(10, 20, 30));
  EXPECT_EQ(saved.overrideFlag, 1);
  other.overrideFlag = 1;
  // This record has the same colour as the one held back before; only its flag lets it through.
  EXPECT_TRUE(rig.engine.SetDrawParameters(other, 1));
  EXPECT_EQ(rig.engine.GetPointPart().color, MColor(1, 1, 1));
}

// With markerSize 2 the arms around (8, 4) run from (6, 4) to (10, 4) and from (8, 2) to (8, 6).
// The pixel (7, 5) touches neither arm and keeps the cleared value 0.
TEST(DrawingParametersTest, PointsAndLinesDrawThroughTheirRoutines) {
  // Format 1: a cross of arm length n, the clipped form refusing a point in front of the plane.
  Rig indexed(1);
  IVParBasePoint point;
  point.color = MColor(200, 200, 200);
  point.markerSize = 2;
  indexed.engine.SetDrawParameters(point, 1);
  indexed.engine.ClearFrame();
  ASSERT_TRUE(indexed.engine.DrawPoint({8, 4, 0}));
  const MDibImage& image = indexed.engine.GetIndexedImage();
  const auto at = [&](uint32_t x, uint32_t y) {
    // The cast is needed to call GetPixelAddress through a const reference; the lambda only reads
    // the byte.
    return const_cast<MDibImage&>(image).GetPixelAddress(x, y)[0];
  };
  EXPECT_EQ(at(6, 4), 200);
  EXPECT_EQ(at(8, 6), 200);
  EXPECT_EQ(at(7, 5), 0);
  // Around x = -3 the arms reach from -5 to -1, so no part of the cross falls inside the frame.
  EXPECT_FALSE(indexed.engine.DrawPoint({-3, 4, 0}));
  // Format 8: the centre of a point gets one fragment from each arm.
  Rig layered(8);
  layered.engine.SetDrawParameters(point, 1);
  layered.engine.ClearFrame();
  ASSERT_TRUE(layered.engine.DrawPoint({8, 4, 1}));
  // A cell's fragments end with one of depth -FLT_MAX. The centre has two fragments of depth 1
  // before that end, while (9, 4) lies on the horizontal arm alone and has its end at index 1.
  const MSelectionBuffer::Fragment* centre = layered.engine.GetLayers().CellList(8, 4);
  EXPECT_EQ(centre[0].depth, 1.0f);
  EXPECT_EQ(centre[1].depth, 1.0f);
  EXPECT_EQ(centre[2].depth, -FLT_MAX);
  EXPECT_EQ(layered.engine.GetLayers().CellList(9, 4)[1].depth, -FLT_MAX);
}

}  // namespace

namespace {

// Lines lie in front of what they are drawn on by the bias of their buffer: 0.1 in the render
// buffer, 2.0 in the layers.
TEST(DrawingParametersTest, EachBufferKeepsItsOwnLineBias) {
  struct Case {
    uint32_t format;
    float depth;
  };
  for (const Case c : {Case{IVEngine::kPixelTrueColour, 0.1f}, Case{IVEngine::kPixelIndexed, 0.1f},
                       Case{IVEngine::kPixelLayered, 2.0f}}) {
    Rig rig(c.format, 0);
    IVParBaseLine line;
    line.color = MColor(255, 0, 0);
    rig.engine.SetDrawParameters(line, 1);
    rig.engine.ClearFrame();
    // Larger depths lie nearer to the viewer, so a cleared depth of -5 leaves the line at depth 0
    // visible.
    rig.engine.ClearDepth(-5.0f);
    ASSERT_TRUE(rig.engine.DrawLine({1, 2, 0}, {12, 2, 0}));
    // The line runs at z = 0 from x = 1 to 12, so the depth read at x = 6 is the bias itself.
    EXPECT_FLOAT_EQ(rig.engine.GetDepthAt(6, 2), c.depth) << c.format;
  }
}

}  // namespace
