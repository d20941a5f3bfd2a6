// The triangle routines of formats 1, 2 and 8: facing, ramps, edge marks, caps and layers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "scene/render/MRenderEngine.h"
#include "scene/tests/DibTestSupport.h"
#include "scene/tests/SceneFixtures.h"

namespace {

// An engine of 16 x 8 in the format with a triangle part of distinct colours: edge 250, front
// ramp 10 to 20, back ramp 100 to 200 (grey palette indices or RGB greys).
struct Rig {
  Rig(uint32_t format, int32_t mode, bool clip = false) {
    palette = GreyPalette();
    engine.SetPalette(palette);
    engine.SetSettings(IVParEngine(clip ? IVParEngine::kClipPlane : 0, format, 15));
    int32_t w = 16, h = 8;
    engine.Resize(w, h);
    engine.BuildViewTransform(IVEngine::kModeFrame);
    FakeRecord& record = *FakeRecord::From(made);
    IVParTriangle& part = record;
    const uint8_t greys[5] = {250, 10, 20, 100, 200};
    for (int k = 0; k < 5; ++k) part.colors[k] = MColor(greys[k], greys[k], greys[k]);
    part.count = mode;
    IVParClip& plane = record;
    plane.enabled = clip ? 1 : 0;
    // The plane z = 0 facing the viewer: everything in front of it is cut away.
    plane.normal[0] = 0, plane.normal[1] = 0, plane.normal[2] = 1;
    plane.point[0] = plane.point[1] = plane.point[2] = 0;
    engine.SetDrawParameters(record, 1);
    engine.ClearFrame();
  }
  // The grey at a frame pixel (the index, or the blue byte).
  int Grey(int32_t x, int32_t y) {
    if (engine.GetPixelFormat() == IVEngine::kPixelIndexed) {
      return engine.GetIndexedImage().GetPixelAddress(uint32_t(x), uint32_t(y))[0];
    }
    return engine.GetTrueColourFrame().GetPixelArray().GetData()[(y * 16 + x) * 4];
  }
  MObjectRef made{"FakeRecord"};
  MHandle<MPalette> palette;
  MRenderEngine engine;
};

const Point3f kA(2, 1, 0), kB(12, 1, 0), kC(2, 7, 0);

TEST(TriangleRoutinesTest, ShadingRampsByTheFacing) {
  const Point3f half(0, 0, 0.5f), straight(0, 0, -1), grazing(1, 0, 0);
  const MColor i10(10, 0, 0, 2), i20(20, 0, 0, 2), i21(21, 0, 0, 2);
  EXPECT_EQ(MRenderEngine::ShadeIndexed(i10, i20, half), MColor(15, 0, 0, 2));
  EXPECT_EQ(MRenderEngine::ShadeIndexed(i10, i21, half), MColor(15, 0, 0, 2));
  EXPECT_EQ(MRenderEngine::ShadeIndexed(i10, i21, straight), MColor(21, 0, 0, 2));
  EXPECT_EQ(MRenderEngine::ShadeIndexed(i10, i21, grazing), MColor(10, 0, 0, 2));
  // Per channel, with the facing colour's flag byte (its transparency level).
  const MColor g(0, 100, 255, 0x08), f(255, 100, 0, 0x80);
  EXPECT_EQ(MRenderEngine::ShadeRGB(g, f, half), MColor(127, 100, 127, 0x80));
  // A normal longer than a unit one, or not a number, stays inside the ramp.
  EXPECT_EQ(MRenderEngine::ShadeIndexed(i10, i20, Point3f(0, 0, 3)), MColor(20, 0, 0, 2));
  EXPECT_EQ(MRenderEngine::ShadeIndexed(i10, i20, Point3f(0, 0, NAN)), MColor(10, 0, 0, 2));
}

TEST(TriangleRoutinesTest, FacesByModeAndFacing) {
  struct Case {
    uint32_t format;
    int32_t mode;
    float nz;
    int inside, leftEdge;  // the grey inside the face and at its left edge; 0: not drawn
  };
  const Case cases[] = {
      {1, 1, 1.0f, 20, 20},    {1, 1, 0.0f, 0, 0},      {1, 1, -1.0f, 0, 0},
      {1, 3, 1.0f, 20, 250},   {1, 5, -1.0f, 200, 200}, {1, 5, 0.0f, 100, 100},
      {1, 7, -0.5f, 150, 250}, {2, 1, 0.5f, 15, 15},    {2, 3, 1.0f, 20, 250},
      {2, 5, 0.0f, 100, 100},  {2, 7, -1.0f, 200, 250}, {2, 1, -0.3f, 0, 0},
  };
  for (const Case& c : cases) {
    Rig rig(c.format, c.mode);
    rig.engine.DrawTriangle(kA, kB, kC, Point3f(0, std::sqrt(1 - c.nz * c.nz), c.nz));
    EXPECT_EQ(rig.Grey(4, 3), c.inside) << c.format << " mode " << c.mode << " n.z " << c.nz;
    EXPECT_EQ(rig.Grey(2, 3), c.leftEdge) << c.format << " mode " << c.mode << " n.z " << c.nz;
  }
}

TEST(TriangleRoutinesTest, EdgeMarksTakeTheLeftmostPixelOfEveryRow) {
  Rig rig(2, 3);
  rig.engine.DrawTriangle(kA, kB, kC, Point3f(0, 0, 1));
  for (int32_t y = 0; y < 8; ++y) {
    int32_t first = -1;
    for (int32_t x = 0; x < 16 && first < 0; ++x) {
      if (rig.Grey(x, y) != 0) first = x;
    }
    if (first < 0) continue;
    EXPECT_EQ(rig.Grey(first, y), 250) << y;
    for (int32_t x = first + 1; x < 16; ++x) {
      EXPECT_TRUE(rig.Grey(x, y) == 0 || rig.Grey(x, y) == 20) << x << ", " << y;
    }
  }
  // A face one pixel wide on a row shows only the edge colour there.
  Rig thin(1, 3);
  thin.engine.DrawTriangle({5, 0, 0}, {7, 0, 0}, {5, 6, 0}, Point3f(0, 0, 1));
  EXPECT_EQ(thin.Grey(5, 2), 250);
  EXPECT_EQ(thin.Grey(6, 2), 0);
}

TEST(TriangleRoutinesTest, TheClipPlaneCutsAndCapsTheBackFaces) {
  // In front of the plane (z > 0) nothing is drawn; behind it faces are drawn as usual, and
  // a back face shows as a cap in the front ramp at the plane's facing (here straight on: 20).
  struct Case {
    uint32_t format;
    int32_t mode;
    float z, nz;
    int inside;
  };
  for (const Case& c :
       {Case{1, 1, 1.0f, 1.0f, 0}, Case{1, 1, -1.0f, 1.0f, 20}, Case{1, 1, -1.0f, -1.0f, 20},
        Case{1, 3, -1.0f, -0.5f, 20}, Case{1, 5, -1.0f, -1.0f, 200}, Case{2, 1, -1.0f, -1.0f, 20},
        Case{2, 5, 1.0f, -1.0f, 0}, Case{2, 7, -1.0f, -1.0f, 200}}) {
    Rig rig(c.format, c.mode, true);
    const Point3f a(kA.x, kA.y, c.z), b(kB.x, kB.y, c.z), cc(kC.x, kC.y, c.z);
    rig.engine.DrawTriangle(a, b, cc, Point3f(0, std::sqrt(1 - c.nz * c.nz), c.nz));
    EXPECT_EQ(rig.Grey(4, 3), c.inside) << c.format << " mode " << c.mode << " z " << c.z;
    // Caps carry no edge marks.
    if (c.mode == 3) {
      EXPECT_EQ(rig.Grey(2, 3), 20);
    }
  }
}

TEST(TriangleRoutinesTest, TrianglesBesideTheFrameOrNotFiniteDrawNothing) {
  for (const std::vector<Point3f>& t : std::vector<std::vector<Point3f>>{
           {{-9, 1, 0}, {-1, 1, 0}, {-5, 7, 0}},
           {{17, 1, 0}, {30, 1, 0}, {20, 7, 0}},
           {{2, -9, 0}, {12, -9, 0}, {2, -1, 0}},
           {{2, 9, 0}, {12, 9, 0}, {2, 20, 0}},
           {{2, 3, 0}, {12, 3, 0}, {7, 3, 0}},
           {{2, 1, NAN}, {12, 1, 0}, {2, 7, 0}},
           {{2, 1, 0}, {INFINITY, 1, 0}, {2, 7, 0}},
       }) {
    Rig rig(2, 7);
    rig.engine.DrawTriangle(t[0], t[1], t[2], Point3f(0, 0, 1));
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(rig.Grey(x, y), 0) << x << ", " << y;
    }
  }
  Rig rig(2, 7);
  rig.engine.DrawTriangle(kA, kB, kC, Point3f(0, NAN, 1));
  EXPECT_EQ(rig.Grey(4, 3), 0);
}

TEST(TriangleRoutinesTest, LayersKeepTheNearestFragmentsWhateverTheOrder) {
  Rig rig(8, 3);
  // Five faces over one pixel, drawn far and near in turn; three are kept, nearest first.
  for (float z : {1.0f, 5.0f, 2.0f, 4.0f, 3.0f}) {
    rig.engine.DrawTriangle({kA.x, kA.y, z}, {kB.x, kB.y, z}, {kC.x, kC.y, z}, Point3f(0, 0, 1));
  }
  const MSelectionBuffer::Fragment* cell = rig.engine.GetLayers().CellList(4, 3);
  EXPECT_EQ(cell[0].depth, 5.0f);
  EXPECT_EQ(cell[1].depth, 4.0f);
  EXPECT_EQ(cell[2].depth, 3.0f);
  EXPECT_EQ(cell[0].value, 20u | 20u << 8 | 20u << 16);
  // The first pixel of each span carries the edge colour.
  EXPECT_EQ(rig.engine.GetLayers().CellList(2, 3)[0].value, 250u | 250u << 8 | 250u << 16);
  EXPECT_FLOAT_EQ(rig.engine.GetDepthAt(4, 3), 5.0f);
}

TEST(TriangleRoutinesTest, LayeredValuesCarryTheTransparencyOfTheirColour) {
  Rig rig(8, 3);
  IVParTriangle part;
  part.colors[0] = MColor(1, 2, 3, 0x40 | MColor::kPaletteRelative);  // edge, level 8
  part.colors[1] = MColor(0, 0, 0, 0x08);
  part.colors[2] = MColor(90, 80, 70, 0x80);  // facing, level 16
  part.count = 3;
  rig.engine.SetDrawParameters(part, 1);
  rig.engine.DrawTriangle(kA, kB, kC, Point3f(0, 0, 1));
  EXPECT_EQ(rig.engine.GetLayers().CellList(4, 3)[0].value, 90u | 80u << 8 | 70u << 16 | 16u << 27);
  EXPECT_EQ(rig.engine.GetLayers().CellList(2, 3)[0].value, 1u | 2u << 8 | 3u << 16 | 8u << 27);
}

}  // namespace
