// Frames of small scenes drawn through the render engine into a memory device context: a cube
// mesh object in display modes 1, 2, 3 and 8, the outline of its section, and a point's cross
// on a slice view with the axis triad in the corner. Each picture is
// saved as PNG beside the test binary ("pictures/") for a person to look at, and checked at
// chosen pixels.
#include <gtest/gtest.h>

#include <string>

#include "foundation/MObjectRef.h"
#include "objects/IVCoordSystem.h"
#include "objects/IVParPoint.h"
#include "objects/IVPoint.h"
#include "platform/gdi/PngFile.h"
#include "platform/gdi/tests/GdiTestSupport.h"
#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"
#include "scene/tests/DibTestSupport.h"
#include "surface/objects/IVParSTLData.h"
#include "surface/objects/IVParSection.h"
#include "surface/objects/IVSTLData.h"
#include "surface/objects/IVSection.h"
#include "surface/tests/MeshFixtures.h"

namespace {

constexpr int32_t kSize = 64;

struct Frame {
  explicit Frame(float rotation) : target(kSize, kSize, RGB(0, 0, 0)) {
    engine.SetSettings(IVParEngine(0, IVEngine::kPixelTrueColour, 15));
    int32_t w = kSize, h = kSize;
    engine.Resize(w, h);
    engine.SetBackground(MColor(0, 0, 0));
    engine.SetScene(&scene);
    scene.SetRotation(rotation, -rotation, 0);
  }
  void Render(const char* name) {
    scene.SetWindow(-16, -16, 16, 16);
    engine.SetDC(target.dc());
    EXPECT_TRUE(engine.Render()) << name;
    vx::platform::testing::SavePicture(target.dc()->m_hDC, (std::string(name) + ".png").c_str());
  }
  int Count(uint32_t colour) const {
    int n = 0;
    for (uint32_t p : target.Pixels()) n += p == colour;
    return n;
  }
  int Lit() const { return kSize * kSize - Count(0); }
  MRenderEngine engine;
  MScene scene;
  Target target;
};

MObjectRef Cube() {
  MObjectRef object("IVSTLData");
  IVSTLData* data = IVSTLData::From(object);
  mesh_fixtures::BuildCube(data->GetMesh(), -8, -8, -8, 16);
  data->GetMesh().UpdateTopology(30.0f);
  return object;
}

TEST(MeshObjectFramesTest, ACubeInEachDisplayMode) {
  int lit[4] = {0, 0, 0, 0};
  const int16_t modes[4] = {1, 2, 3, 8};
  for (int i = 0; i < 4; ++i) {
    Frame frame(30);
    MObjectRef cube = Cube();
    MObjectRef record = IVSTLData::From(cube)->CreatePar();
    IVParSTLData* par = IVParSTLData::From(record.GetObject());
    par->displayMode = modes[i];
    par->surfaceLineColor = MColor(255, 0, 255);
    frame.scene.AddObject(cube, record);
    const std::string name = "mesh_mode" + std::to_string(modes[i]);
    frame.Render(name.c_str());
    lit[i] = frame.Lit();
    const uint32_t centre = frame.target.At(kSize / 2, kSize / 2);
    switch (modes[i]) {
      case 1:  // shaded faces cover the middle; no line colour
        EXPECT_NE(centre, 0u) << name;
        EXPECT_EQ(frame.Count(0xFFFFFF), 0) << name;
        break;
      case 2:  // white edges only
        EXPECT_GT(frame.Count(0xFFFFFF), 20) << name;
        break;
      case 3:  // faces with magenta edges over them
        EXPECT_NE(centre, 0u) << name;
        EXPECT_GT(frame.Count(0xFF00FF), 20) << name;
        break;
      case 8:  // the yellow box of the overlay only
        EXPECT_GT(frame.Count(0xFFFF00), 20) << name;
        EXPECT_EQ(frame.Lit(), frame.Count(0xFFFF00)) << name;
        break;
    }
  }
  // The outline of mode 2 lights fewer pixels than the shaded cube.
  EXPECT_LT(lit[1], lit[0]);
  EXPECT_GE(lit[2], lit[0] - 8);
}

TEST(MeshObjectFramesTest, TheSectionOutlineOfTheCube) {
  Frame frame(0);
  MObjectRef cube = Cube();
  MObjectRef section("IVSection");
  IVSection* cut = IVSection::From(section);
  ASSERT_TRUE(cut->AddSource(cube));
  const float point[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
  cut->SetPlane(point, normal);
  ASSERT_TRUE(cut->Cut());
  ASSERT_EQ(cut->GetPolylines().Count(), 1u);
  MObjectRef record = cut->CreatePar();
  // The section draws in the overlay; a hidden mesh beside it keeps the frame empty otherwise.
  MObjectRef meshRecord = IVSTLData::From(cube)->CreatePar();
  IVParSTLData::From(meshRecord.GetObject())->hidden = 1;
  frame.scene.AddObject(cube, meshRecord);
  frame.scene.AddObject(section, record);
  frame.Render("section_outline");
  // A red square around the middle, the middle itself empty.
  EXPECT_GT(frame.Count(0xFF0000), 40);
  EXPECT_EQ(frame.target.At(kSize / 2, kSize / 2), 0u);
  EXPECT_EQ(frame.Lit(), frame.Count(0xFF0000));
}

TEST(MeshObjectFramesTest, APointCrossOnASliceAndTheTriad) {
  Frame frame(0);
  frame.engine.SetSliceState(true);
  MObjectRef point("IVPoint");
  IVPoint::From(point)->color = MColor(0, 255, 255);
  MObjectRef pointRecord = IVPoint::From(point)->CreatePar();
  IVParPoint::From(pointRecord.GetObject())->markerSize = 9;
  MObjectRef triad("IVCoordSystem");
  MObjectRef triadRecord = IVCoordSystem::From(triad.GetObject())->CreatePar();
  frame.scene.AddObject(point, pointRecord);
  frame.scene.AddObject(triad, triadRecord);
  frame.Render("point_cross_and_triad");
  // The cross of nine pixels each way in the middle, the triad's green x axis near the bottom
  // right corner (s = 8, L = 6).
  EXPECT_EQ(frame.Count(0x00FFFF), 17);
  EXPECT_GT(frame.Count(0x00FF00), 3);
  int cornerGreen = 0;
  for (int32_t y = kSize - 16; y < kSize; ++y)
    for (int32_t x = kSize - 16; x < kSize; ++x) cornerGreen += frame.target.At(x, y) == 0x00FF00;
  EXPECT_EQ(cornerGreen, frame.Count(0x00FF00));
}

}  // namespace
