// The pick protocol of the creation modes, through the point mode on a real render engine: the
// press, the drag with its marker, the release, the conversion into the mode's axis and the
// announced point.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "app/MUpdateCreatePoint.h"
#include "app/tests/ModePane.h"
#include "foundation/MTransform.h"
#include "objects/IVAxis.h"
#include "objects/IVParPoint.h"
#include "objects/IVPoint.h"
#include "objects/ObjectCursor.h"

namespace {

constexpr float kBackground = -FLT_MAX;
constexpr uint32_t kLeft = 1;  // MK_LBUTTON

// The device point through the inverse of the view chain and into the axis.
std::vector<float> Expected(MRenderEngine& engine, const IVAxisOrient& axis, float x, float y,
                            float depth) {
  float p[3] = {x, y, depth};
  MTransform toDevice, own;
  engine.GetSceneToDevice(toDevice);
  toDevice.ApplyInverse(p[0], p[1], p[2]);
  axis.GetTransform(own);
  own.ApplyInverse(p[0], p[1], p[2]);
  return {p[0], p[1], p[2]};
}

void ExpectNear(const float* got, const std::vector<float>& expected) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[size_t(i)], 1e-4f) << i;
}

struct PointPicking : ::testing::Test {
  PointPicking() : pane(64, 48), mode(nullptr) {
    pane.scene.Set("RBP", 0.5f, 0.5f, 2, 3, -4, 5);
    pane.engine.SetObject(pane.scene);
    pane.engine.SetSource(&view, &document);
    axis.Set("LAT", 0.25f, 0.5f, 1.5f, 10, 20, 30);
    mode.SetAxis(&axis);
  }
  const int view = 0;
  CreatedObjects document;
  ModePane pane;
  IVAxisOrient axis;
  MUpdateCreatePoint mode;
};

TEST_F(PointPicking, TheReleaseCreatesThePointAtTheLastPositionOverAnObject) {
  ASSERT_TRUE(mode.LButtonDown(pane.engine, kLeft, 10, 10, 0.5f));
  mode.LButtonDrag(pane.engine, kLeft, 12, 11, 0.25f);
  mode.LButtonDrag(pane.engine, kLeft, 40, 40, kBackground);
  mode.LButtonUp(pane.engine, 0, 40, 40, kBackground);
  ASSERT_EQ(document.made.size(), 1u);
  const CreatedObjects::Created& made = document.made[0];
  EXPECT_EQ(made.sender, &view);
  IVPoint* point = IVPoint::From(made.object);
  ASSERT_NE(point, nullptr);
  EXPECT_NE(IVParPoint::From(made.record.GetObject()), nullptr);
  ExpectNear(point->Position(), Expected(pane.engine, axis, 12, 11, 0.25f));
  // The point holds a copy of the mode's axis.
  ASSERT_NE(point->GetAxisOrient(), nullptr);
  EXPECT_NE(point->GetAxisOrient(), mode.GetAxisOrient());
  EXPECT_STREQ(point->GetAxisOrient()->GetCode(), "LAT");
  // Each click makes its own point.
  ASSERT_TRUE(mode.LButtonDown(pane.engine, kLeft, 30, 20, 0.75f));
  mode.LButtonUp(pane.engine, 0, 30, 20, 0.75f);
  ASSERT_EQ(document.made.size(), 2u);
  ExpectNear(IVPoint::From(document.made[1].object)->Position(),
             Expected(pane.engine, axis, 30, 20, 0.75f));
}

TEST_F(PointPicking, APressOverTheBackgroundStartsNothing) {
  ASSERT_TRUE(mode.LButtonDown(pane.engine, kLeft, 10, 10, 0.5f));
  mode.LButtonUp(pane.engine, 0, 10, 10, 0.5f);
  EXPECT_FALSE(mode.LButtonDown(pane.engine, kLeft, 5, 5, kBackground));
  mode.LButtonDrag(pane.engine, kLeft, 6, 6, 0.5f);
  mode.LButtonUp(pane.engine, 0, 6, 6, 0.5f);
  EXPECT_EQ(document.made.size(), 1u);
}

TEST_F(PointPicking, TheMarkerInvertsThePixelUnderThePick) {
  const std::vector<uint32_t> before = pane.Pixels();
  ASSERT_TRUE(mode.LButtonDown(pane.engine, kLeft, 5, 5, 0.5f));
  EXPECT_EQ(pane.Pixels(), before);  // the press draws nothing
  mode.LButtonDrag(pane.engine, kLeft, 8, 9, 0.5f);
  std::vector<uint32_t> marked = before;
  marked[9 * 64 + 8] = pane.target.At(8, 9);
  EXPECT_NE(pane.target.At(8, 9), before[9 * 64 + 8]);
  EXPECT_EQ(pane.Pixels(), marked);  // that one pixel only
  mode.LButtonDrag(pane.engine, kLeft, 20, 30, 0.5f);
  EXPECT_EQ(pane.target.At(8, 9), before[9 * 64 + 8]);
  EXPECT_NE(pane.target.At(20, 30), before[30 * 64 + 20]);
  // Over the background the marker stays.
  const std::vector<uint32_t> atLast = pane.Pixels();
  mode.LButtonDrag(pane.engine, kLeft, 40, 40, kBackground);
  EXPECT_EQ(pane.Pixels(), atLast);
  // Without a device context neither the marker nor the pick moves.
  pane.engine.SetDC(nullptr);
  mode.LButtonDrag(pane.engine, kLeft, 50, 40, 0.5f);
  mode.LButtonUp(pane.engine, 0, 50, 40, 0.5f);
  ASSERT_EQ(document.made.size(), 1u);
  ExpectNear(IVPoint::From(document.made[0].object)->Position(),
             Expected(pane.engine, axis, 20, 30, 0.5f));
}

std::vector<uintptr_t> cursors;

TEST_F(PointPicking, TheCursorShowsOverObjectsOnly) {
  object_cursor::Install([](uintptr_t id) { cursors.push_back(id); });
  EXPECT_FALSE(mode.SetCursor(pane.engine, 3, 3, kBackground));
  EXPECT_TRUE(mode.SetCursor(pane.engine, 3, 3, 0.5f));
  object_cursor::Install(nullptr);
  EXPECT_EQ(cursors, (std::vector<uintptr_t>{MUpdateCreatePoint::kCursor}));
  EXPECT_EQ(mode.GetId(), 20u);
}

}  // namespace
