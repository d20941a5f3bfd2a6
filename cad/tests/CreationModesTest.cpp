// The creation modes of the CAD primitives on a real render engine: the lists of picks each kind
// shares across views, the picks a release drops, the picks that build nothing, and the objects
// built and announced with their geometry, axis and record.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "app/tests/ModePane.h"
#include "cad/IVCircle.h"
#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
#include "cad/IVLine.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "cad/MUpdateCreateCircle.h"
#include "cad/MUpdateCreateCone.h"
#include "cad/MUpdateCreateCylinder.h"
#include "cad/MUpdateCreateLine.h"
#include "cad/MUpdateCreatePlane.h"
#include "cad/MUpdateCreateSphere.h"
#include "cad/PickedShapes.h"
#include "foundation/MTransform.h"
#include "objects/IVAxis.h"

namespace {

constexpr float kBackground = -FLT_MAX;
constexpr uint32_t kLeft = 1;  // MK_LBUTTON

// A view: a pane whose hints go to the document.
struct View {
  explicit View(CreatedObjects& document) : pane(64, 48) {
    pane.scene.Set("RBP", 0.5f, 0.5f, 2, 3, -4, 5);
    pane.engine.SetObject(pane.scene);
    pane.engine.SetSource(this, &document);
  }
  ModePane pane;
};

// Clicks at the device point: press and release there.
void Click(MMouseMode& mode, View& view, float x, float y, float depth) {
  mode.LButtonDown(view.pane.engine, kLeft, int32_t(x), int32_t(y), depth);
  mode.LButtonUp(view.pane.engine, 0, int32_t(x), int32_t(y), depth);
}

// The device point of a point given in the axis's coordinates, and its depth.
void ToDevice(View& view, const IVAxis& axis, const float p[3], float device[3]) {
  MTransform own, toDevice;
  axis.GetTransform(own);
  view.pane.engine.GetSceneToDevice(toDevice);
  device[0] = p[0], device[1] = p[1], device[2] = p[2];
  own.Apply(device[0], device[1], device[2]);
  toDevice.Apply(device[0], device[1], device[2]);
}

// Picks whose device columns and rows are whole pixels: a point of the axis on pixel (x, y)
// with the depth `depth`, converted back into the axis.
std::vector<float> PickAt(MUpdateCreate& mode, View& view, int32_t x, int32_t y, float depth) {
  float p[3] = {float(x), float(y), depth};
  mode.DeviceToAxis(view.pane.engine, p);
  return {p[0], p[1], p[2]};
}

struct CreationModes : ::testing::Test {
  CreationModes() : first(document), second(document) {
    axis.Set("LAT", 0.25f, 0.5f, 1.5f, 10, 20, 30);
  }
  template <class Mode>
  std::unique_ptr<Mode> Make() {
    auto mode = std::make_unique<Mode>(nullptr);
    mode->SetAxis(&axis);
    return mode;
  }
  CreatedObjects document;
  View first, second;
  IVAxisOrient axis;
};

TEST_F(CreationModes, TwoClicksMakeALineAndTheThirdStartsTheNext) {
  auto line = Make<MUpdateCreateLine>();
  EXPECT_EQ(line->GetId(), 21u);
  const std::vector<float> a = PickAt(*line, first, 10, 12, 0.5f);
  const std::vector<float> b = PickAt(*line, first, 30, 20, 0.25f);
  Click(*line, first, 10, 12, 0.5f);
  EXPECT_EQ(line->GetPicks().count, 1u);
  EXPECT_TRUE(document.made.empty());
  Click(*line, first, 30, 20, 0.25f);
  ASSERT_EQ(document.made.size(), 1u);
  EXPECT_EQ(line->GetPicks().count, 0u);
  IVLine* made = IVLine::From(document.made[0].object);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(IVParLine::From(document.made[0].record.GetObject()), nullptr);
  EXPECT_EQ(document.made[0].sender, &first);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(made->GetShape().start[i], a[size_t(i)], 1e-4f);
    EXPECT_NEAR(made->GetShape().end[i], b[size_t(i)], 1e-4f);
  }
  ASSERT_NE(made->GetAxisOrient(), nullptr);
  EXPECT_STREQ(made->GetAxisOrient()->GetCode(), "LAT");
  Click(*line, first, 40, 20, 0.25f);
  EXPECT_EQ(line->GetPicks().count, 1u);
}

TEST_F(CreationModes, TheReleasePositionCountsAndOverTheBackgroundItIsDropped) {
  auto line = Make<MUpdateCreateLine>();
  // Pressed on an object, released elsewhere on one: the release position is the pick.
  ASSERT_TRUE(line->LButtonDown(first.pane.engine, kLeft, 5, 5, 0.5f));
  line->LButtonUp(first.pane.engine, 0, 20, 25, 0.75f);
  const std::vector<float> at = PickAt(*line, first, 20, 25, 0.75f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(line->GetPicks().points[0][i], at[size_t(i)], 1e-4f);
  // Released over the background: dropped, for every kind that takes the release position or
  // needs the release over an object.
  auto circle = Make<MUpdateCreateCircle>();
  auto sphere = Make<MUpdateCreateSphere>();
  auto cylinder = Make<MUpdateCreateCylinder>();
  auto plane = Make<MUpdateCreatePlane>();
  auto cone = Make<MUpdateCreateCone>();
  for (MUpdateCreatePicking* mode : std::initializer_list<MUpdateCreatePicking*>{
           line.get(), circle.get(), sphere.get(), cylinder.get(), plane.get(), cone.get()}) {
    const uint32_t count = mode->GetPicks().count;
    ASSERT_TRUE(mode->LButtonDown(first.pane.engine, kLeft, 5, 5, 0.5f)) << mode->GetId();
    mode->LButtonUp(first.pane.engine, 0, 6, 6, kBackground);
    EXPECT_EQ(mode->GetPicks().count, count) << mode->GetId();
  }
  EXPECT_TRUE(document.made.empty());
}

TEST_F(CreationModes, PicksOfOneKindCountAcrossViewsAndANewViewDropsThem) {
  auto inFirst = Make<MUpdateCreatePlane>();
  auto inSecond = Make<MUpdateCreatePlane>();
  Click(*inFirst, first, 10, 10, 0.5f);
  Click(*inSecond, second, 30, 10, 0.5f);
  EXPECT_EQ(inFirst->GetPicks().count, 2u);
  // A new view constructs its plane mode: the picks so far are gone.
  auto inThird = Make<MUpdateCreatePlane>();
  EXPECT_EQ(inFirst->GetPicks().count, 0u);
  Click(*inFirst, first, 10, 10, 0.5f);
  Click(*inSecond, second, 30, 10, 0.5f);
  Click(*inThird, first, 10, 40, 0.25f);
  ASSERT_EQ(document.made.size(), 1u);
  IVPlane* plane = IVPlane::From(document.made[0].object);
  ASSERT_NE(plane, nullptr);
  EXPECT_NE(IVParPlane::From(document.made[0].record.GetObject()), nullptr);
  // The normal of the three picks in the axis, of unit length.
  const float* n = plane->GetShape().normal;
  EXPECT_NEAR(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2], 1, 1e-5);
  EXPECT_STREQ(plane->GetAxisOrient()->GetCode(), "LAT");
  EXPECT_GT(plane->GetMesh().TriangleCount(), 0);
}

TEST_F(CreationModes, CollinearOrCoincidingPicksBuildNothingAndResetTheList) {
  auto plane = Make<MUpdateCreatePlane>();
  auto circle = Make<MUpdateCreateCircle>();
  auto line = Make<MUpdateCreateLine>();
  auto cylinder = Make<MUpdateCreateCylinder>();
  for (MUpdateCreatePicking* mode :
       std::initializer_list<MUpdateCreatePicking*>{plane.get(), circle.get(), cylinder.get()}) {
    for (int k = 0; k < 3; ++k) Click(*mode, first, float(10 + 10 * k), 20, 0.5f);
    EXPECT_EQ(mode->GetPicks().count, 0u) << mode->GetId();
  }
  Click(*line, first, 10, 20, 0.5f);
  Click(*line, first, 10, 20, 0.5f);
  EXPECT_EQ(line->GetPicks().count, 0u);
  EXPECT_TRUE(document.made.empty());
}

TEST_F(CreationModes, FourPicksOfAKnownSphereGiveThatSphere) {
  // The mode's axis is the scene's, so whole scene coordinates show on whole pixels.
  auto sphere = Make<MUpdateCreateSphere>();
  ASSERT_TRUE(sphere->SetAxis(&first.pane.scene));
  // Four points of the sphere of radius 10 about (19.5, 19.5, 3), not in one plane (pixel
  // centres lie half a unit off the whole coordinates).
  const float points[4][3] = {
      {29.5f, 19.5f, 3}, {19.5f, 29.5f, 3}, {19.5f, 19.5f, 13}, {13.5f, 11.5f, 3}};
  for (const auto& p : points) {
    float device[3];
    ToDevice(first, *sphere->GetAxis(), p, device);
    const int32_t x = int32_t(std::lround(device[0])), y = int32_t(std::lround(device[1]));
    ASSERT_NEAR(device[0], float(x), 1e-4f);
    ASSERT_NEAR(device[1], float(y), 1e-4f);
    ASSERT_TRUE(sphere->LButtonDown(first.pane.engine, kLeft, x, y, device[2]));
    sphere->LButtonUp(first.pane.engine, 0, x, y, device[2]);
  }
  ASSERT_EQ(document.made.size(), 1u);
  IVSphere* made = IVSphere::From(document.made[0].object);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(IVParSphere::From(document.made[0].record.GetObject()), nullptr);
  const float centre[3] = {19.5f, 19.5f, 3};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(made->GetShape().centre[i], centre[i], 1e-3f);
  EXPECT_NEAR(made->GetShape().radius, 10, 1e-3f);
  EXPECT_GT(made->GetMesh().TriangleCount(), 0);
}

TEST_F(CreationModes, ACylinderAndAConeFromTheirPicks) {
  auto cylinder = Make<MUpdateCreateCylinder>();
  Click(*cylinder, first, 10, 10, 0.5f);
  Click(*cylinder, first, 10, 30, 0.5f);
  Click(*cylinder, first, 20, 20, 0.5f);
  ASSERT_EQ(document.made.size(), 1u);
  IVCylinder* made = IVCylinder::From(document.made[0].object);
  ASSERT_NE(made, nullptr);
  const std::vector<float> p0 = PickAt(*cylinder, first, 10, 10, 0.5f);
  const std::vector<float> p1 = PickAt(*cylinder, first, 10, 30, 0.5f);
  const std::vector<float> p2 = PickAt(*cylinder, first, 20, 20, 0.5f);
  EXPECT_NEAR(made->GetShape().radius, DistanceFromAxis(p2.data(), p0.data(), p1.data()), 1e-4f);
  EXPECT_STREQ(made->GetAxisOrient()->GetCode(), "LAT");

  // The cone's picks are scene coordinates and it takes the scene's axis.
  auto cone = Make<MUpdateCreateCone>();
  EXPECT_EQ(cone->GetId(), 26u);
  const float clicks[4][3] = {{10, 10, 0.5f}, {10, 30, 0.5f}, {16, 10, 0.5f}, {13, 30, 0.5f}};
  for (const auto& c : clicks) Click(*cone, first, c[0], c[1], c[2]);
  ASSERT_EQ(document.made.size(), 2u);
  IVCone* madeCone = IVCone::From(document.made[1].object);
  ASSERT_NE(madeCone, nullptr);
  EXPECT_EQ(document.made[1].sender, &first);
  float q[4][3];
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 3; ++i) q[k][i] = clicks[k][i];
    first.pane.engine.GetViewTransform(IVEngine::kSceneToDevice)
        .ApplyInverse(q[k][0], q[k][1], q[k][2]);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(madeCone->GetShape().point1[i], q[0][i], 1e-4f);
    EXPECT_NEAR(madeCone->GetShape().point2[i], q[1][i], 1e-4f);
  }
  EXPECT_NEAR(madeCone->GetShape().radius1, DistanceFromAxis(q[2], q[0], q[1]), 1e-4f);
  EXPECT_NEAR(madeCone->GetShape().radius2, DistanceFromAxis(q[3], q[0], q[1]), 1e-4f);
  EXPECT_GT(madeCone->GetShape().radius1, madeCone->GetShape().radius2);
  ASSERT_NE(madeCone->GetAxisOrient(), nullptr);
  float scale[3];
  madeCone->GetAxisOrient()->GetScale(scale[0], scale[1], scale[2]);
  EXPECT_EQ(scale[2], 2);
}

}  // namespace
