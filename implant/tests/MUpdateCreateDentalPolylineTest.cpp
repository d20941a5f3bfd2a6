// Dental polyline creation: the picks of clicks, double clicks and right clicks, the segments
// left on the view, and the names of the polylines made.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "app/ViewModeTable.h"
#include "cad/tests/RecordingDocument.h"
#include "implant/IVDentalPolyline.h"
#include "implant/MUpdateCreateDentalPolyline.h"
#include "objects/tests/RecordingEngine.h"
#include "scene/tests/DibTestSupport.h"

namespace {

class DentalPolylineMode : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.SetDocument(&document_);
    engine_.dc = target_.dc();
    // The view's pen: segments drawn for good are white on the black target.
    previousPen_ = target_.dc()->SelectObject(&pen_);
  }
  void TearDown() override {
    target_.dc()->SelectObject(previousPen_);
    engine_.dc = nullptr;
  }

  // The pick k lies at device (10 + 10k, 20 + 5k) over a drawn pixel of depth 3 (the chain is
  // the identity, so it is also the point).
  void Event(char kind, int k) { Event(mode_, kind, k); }
  void Event(MUpdateCreateDentalPolyline& mode, char kind, int k) {
    const int32_t x = 10 + 10 * k, y = 20 + 5 * k;
    switch (kind) {
      case 'c':  // a click
      case 'd':  // a double click: its first click, then the double click
        if (mode.LButtonDown(engine_, 0, x, y, 3)) mode.LButtonUp(engine_, 0, x, y, 3);
        if (kind == 'd') mode.LButtonDblClk(engine_, 0, x, y, 3);
        break;
      case 'r':  // a right click over an object
        EXPECT_TRUE(mode.RButtonDown(engine_, 0, x, y, 3));
        break;
      case 'b':  // a right click over the background
        EXPECT_TRUE(mode.RButtonDown(engine_, 0, x, y, -FLT_MAX));
        break;
    }
  }
  // The picks of the polylines made, as "AB" for the points of picks 0 and 1.
  std::vector<std::string> Made() const {
    std::vector<std::string> all;
    for (const MObjectRef& object : document_.created) {
      std::string letters;
      for (const Point3f& p : IVDentalPolyline::From(object)->GetPoints())
        letters += char('A' + int(p.x - 10) / 10);
      all.push_back(letters);
    }
    return all;
  }

  Target target_{120, 120, RGB(0, 0, 0)};
  CPen pen_{PS_SOLID, 0, RGB(255, 255, 255)};
  HPEN previousPen_ = nullptr;
  RecordingEngine engine_;
  RecordingDocument document_;
  MUpdateCreateDentalPolyline mode_{view_modes::kDentalPolyline, nullptr};
};

TEST_F(DentalPolylineMode, ClicksDoubleClicksAndRightClicksBuildFromThePicksBefore) {
  struct Case {
    const char* events;  // one event per pick position, in order
    std::vector<std::string> made;
    uint32_t countAfter;
  };
  const Case cases[] = {
      {"cccd", {"ABC"}, 0},       // the double click's own pick is discarded
      {"ccr", {"AB"}, 0},         // a right click over an object adds and drops its pick
      {"cccb", {"AB"}, 0},        // over the background it drops the newest pick
      {"cd", {}, 1},              // one pick left: nothing, the lowered count stays
      {"cdcd", {"AC"}, 0},        // … and picking goes on
      {"b", {}, 0},               // no picks: the count is not lowered below 0
      {"bccd", {"BC"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    MUpdateCreateDentalPolyline fresh(view_modes::kDentalPolyline, nullptr);
    document_.created.clear();
    for (int k = 0; c.events[k] != '\0'; ++k) Event(fresh, c.events[k], k);
    EXPECT_EQ(Made(), c.made);
    EXPECT_EQ(fresh.GetCount(), c.countAfter);
  }
}

TEST_F(DentalPolylineMode, PolylinesAreNamedInOrderWithTheirArcLengths) {
  const int32_t before = MUpdateCreateDentalPolyline::GetNameCounter();
  for (int polyline = 0; polyline < 2; ++polyline)
    for (int k = 0; k < 3; ++k) Event("ccd"[k], k);
  ASSERT_EQ(document_.created.size(), 2u);
  EXPECT_EQ(std::string(IVDentalPolyline::From(document_.created[0])->GetName().c_str()),
            "D" + std::to_string(before + 1));
  EXPECT_EQ(std::string(IVDentalPolyline::From(document_.created[1])->GetName().c_str()),
            "D" + std::to_string(before + 2));
  EXPECT_NE(document_.records[0].GetObject(), nullptr);
  EXPECT_NEAR(IVDentalPolyline::From(document_.created[0])->GetTotalLength(),
              std::hypot(10.0f, 5.0f), 1e-4f);
}

TEST_F(DentalPolylineMode, SegmentsStayOnTheViewAndNothingIsTakenWithoutADeviceContext) {
  EXPECT_FALSE(mode_.SetCursor(engine_, 5, 5, -FLT_MAX));
  // Picks 0 and 1: the segment between them stays drawn.
  Event('c', 0);
  Event('c', 1);
  EXPECT_EQ(target_.At(15, 22), 0xFFFFFFu);
  // A drag draws the moving segment inverted and erases it at the next step.
  ASSERT_TRUE(mode_.LButtonDown(engine_, 0, 20, 25, 3));
  mode_.LButtonDrag(engine_, 0, 20, 60, 3);
  EXPECT_EQ(target_.At(20, 45), 0xFFFFFFu);
  mode_.LButtonDrag(engine_, 0, 60, 25, 3);
  EXPECT_EQ(target_.At(20, 45), 0u);
  EXPECT_EQ(target_.At(40, 25), 0xFFFFFFu);
  // Without a device context the release takes nothing.
  engine_.dc = nullptr;
  mode_.LButtonUp(engine_, 0, 60, 25, 3);
  EXPECT_EQ(mode_.GetCount(), 2u);
}

}  // namespace
