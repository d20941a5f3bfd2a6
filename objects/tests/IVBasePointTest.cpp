#include "objects/IVBasePoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "objects/IVObjectTrans.h"
#include "objects/IVParParts.h"
#include "objects/tests/RecordingEngine.h"
#include "platform/gdi/tests/GdiTestSupport.h"

namespace {

using vx::platform::testing::Canvas;

constexpr uint32_t kWhite = 0xFFFFFF;

// The marker record of an object manipulation: yellow, solid, a 5-pixel pen.
MObjectRef PivotRecord(int32_t width) {
  MObjectRef record("IVParBasePoint");
  IVParBasePoint* part = IVParBasePoint::From(record.GetObject());
  part->color = MColor(255, 255, 64);
  part->penStyle = 0;
  part->mixMode = 13;
  part->markerSize = width;
  return record;
}

class IVBasePointTest : public ::testing::Test {
 protected:
  IVBasePointTest() : canvas(16, 12) { engine.dc = &canvas.dc(); }

  IVBasePoint& Marker() { return *IVBasePoint::From(marker.GetObject()); }
  bool Draw(IVPar* record, int pass) { return Marker().Draw2D(engine, record, canvas.dc(), pass); }

  Canvas canvas;
  RecordingEngine engine;
  MObjectRef marker{"IVBasePoint"};
};

TEST_F(IVBasePointTest, RegisteredAsADirectPassObject) {
  ASSERT_NE(marker.GetObject(), nullptr);
  EXPECT_EQ(Marker().GetPassMask(), IVObject::kPassDirect);
  EXPECT_EQ(Marker().point.x, 0.0f);
  Marker().point.Set(1, 2, 3);
  MObjectRef copy;
  ASSERT_TRUE(copy.CreateLike(marker));
  EXPECT_EQ(IVBasePoint::From(copy.GetObject())->point.z, 3.0f);
  MTransform move;
  move.SetTranslationFor(0, 0, 0, 5, 5, 5);
  EXPECT_TRUE(Marker().ApplyTransform(move));
  EXPECT_EQ(Marker().point.x, 1.0f);
}

// The point (6.7, 4.2) of the device chain truncates to (6, 4); a width of 1 has no arms, a width
// of 5 arms of 2.
TEST_F(IVBasePointTest, APlusAtTheProjectedPointInTheDirectPass) {
  Marker().point.Set(3.35f, 2.1f, 9.0f);
  engine.chain[IVEngine::kObjectToDevice].SetScaling(2, 2, 1, 0, 0, 0);
  MObjectRef record = PivotRecord(1);
  EXPECT_TRUE(Draw(IVPar::From(record.GetObject()), 4));
  std::vector<std::string> dot(12, "................");
  dot[4][6] = '#';
  EXPECT_EQ(canvas.Map(kWhite), dot);
  EXPECT_EQ(canvas.At(6, 4), 0xFFFF40u);

  canvas.Clear(RGB(255, 255, 255));
  MObjectRef wide = PivotRecord(5);
  EXPECT_TRUE(Draw(IVPar::From(wide.GetObject()), 4));
  // Strokes from x - 2 to x + 3 (the end not drawn), 5 pixels wide.
  EXPECT_EQ(canvas.At(4, 4), 0xFFFF40u);
  EXPECT_EQ(canvas.At(8, 4), 0xFFFF40u);
  EXPECT_EQ(canvas.At(6, 2), 0xFFFF40u);
  EXPECT_EQ(canvas.At(6, 6), 0xFFFF40u);
  EXPECT_EQ(canvas.At(1, 1), kWhite);
}

// The manipulation shows the marker through a wrapper, which draws it unchanged.
TEST_F(IVBasePointTest, AWrapperDrawsTheMarkerItWraps) {
  Marker().point.Set(8, 6, 0);
  MObjectRef record = PivotRecord(3);
  EXPECT_TRUE(Draw(IVPar::From(record.GetObject()), 4));
  const std::vector<std::string> direct = canvas.Map(kWhite);
  canvas.Clear(RGB(255, 255, 255));

  MObjectRef wrapper("IVObjectTrans");
  auto* trans = static_cast<IVObjectTrans*>(
      wrapper.GetObject()->Cast(&IVObjectTrans::classIVObjectTrans));
  trans->SetWrapped(marker);
  trans->SetPassMask(Marker().GetPassMask());
  EXPECT_TRUE(trans->Draw2D(engine, IVPar::From(record.GetObject()), canvas.dc(), 4));
  EXPECT_EQ(canvas.Map(kWhite), direct);
  EXPECT_NE(direct, std::vector<std::string>(12, "................"));
  EXPECT_EQ(trans->GetPassMask(), IVObject::kPassDirect);
}

TEST_F(IVBasePointTest, NothingInTheOverlayPassOrWithoutAPointPart) {
  MObjectRef record = PivotRecord(3);
  EXPECT_TRUE(Draw(IVPar::From(record.GetObject()), 2));
  MObjectRef clip("IVParClip");
  EXPECT_TRUE(Draw(IVPar::From(clip.GetObject()), 4));
  EXPECT_TRUE(Draw(nullptr, 4));
  EXPECT_EQ(canvas.Map(kWhite), std::vector<std::string>(12, "................"));
}

// A point far off the chain's range is cut at the int32 range instead of wrapping into view.
TEST_F(IVBasePointTest, FarPointsStayOutOfSight) {
  MObjectRef record = PivotRecord(5);
  for (float far : {3e9f, -3e9f, 1e38f, std::nanf("")}) {
    Marker().point.Set(far, far, 0);
    EXPECT_TRUE(Draw(IVPar::From(record.GetObject()), 4));
  }
  Marker().point.Set(2147483600.0f, 5.0f, 0.0f);
  EXPECT_TRUE(Draw(IVPar::From(record.GetObject()), 4));
  EXPECT_EQ(canvas.Map(kWhite), std::vector<std::string>(12, "................"));
  // The pen went back: the device context draws with its own pen again.
  canvas.dc().MoveTo(0, 0);
  canvas.dc().LineTo(3, 0);
  EXPECT_EQ(canvas.At(1, 0), 0u);
}

}  // namespace
