// Free-form curve creation: picks taken on drawn pixels, a double click fits a curve through
// them with the order their number gives, and only a fit that succeeds makes a curve.
#include <gtest/gtest.h>

#include <cfloat>

#include "app/ViewModeTable.h"
#include "cad/IVNurbsCurve.h"
#include "cad/MUpdateCreateNurbsCurve.h"
#include "cad/tests/RecordingDocument.h"
#include "objects/tests/RecordingEngine.h"
#include "platform/MessageBoxService.h"
#include "scene/tests/DibTestSupport.h"

namespace {

class NurbsCurveMode : public ::testing::Test {
 protected:
  void SetUp() override { engine_.SetDocument(&document_); }

  // A click at device (x, y) over a drawn pixel of depth 5 (the chain is the identity).
  void Click(int32_t x, int32_t y, float depth = 5) {
    if (mode_.LButtonDown(engine_, 0, x, y, depth)) mode_.LButtonUp(engine_, 0, x, y, depth);
  }
  // A double click: its first click, then the double click.
  void DoubleClick(int32_t x, int32_t y) {
    Click(x, y);
    mode_.LButtonDblClk(engine_, 0, x, y, 5);
  }
  const MUpdateCreateNurbsCurve::Picks& Picks() const {
    return MUpdateCreateNurbsCurve::SharedPicks();
  }

  vx::platform::ScriptMessageBoxSink boxes_;
  vx::platform::ScopedMessageBoxSink scope_{boxes_};
  RecordingEngine engine_;
  RecordingDocument document_;
  MUpdateCreateNurbsCurve mode_{view_modes::kNurbsCurve, nullptr};
};

TEST_F(NurbsCurveMode, ADoubleClickFitsTheCurveWithTheOrderOfItsPicks) {
  struct Case {
    const char* caption;
    int picks;  // clicks before the double click, which adds one more
    int32_t order;
  };
  const Case cases[] = {{"click A, double click at B", 1, 2},
                        {"click A and B, double click at C", 2, 3},
                        {"five clicks and a double click", 5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const size_t before = document_.created.size();
    for (int k = 0; k < c.picks; ++k) Click(10 + 10 * k, 10 + 7 * (k % 2));
    DoubleClick(10 + 10 * c.picks, 10 + 7 * (c.picks % 2));
    ASSERT_EQ(document_.created.size(), before + 1);
    IVNurbsCurve* curve = IVNurbsCurve::From(document_.created.back());
    ASSERT_NE(curve, nullptr);
    MNurbsCurve definition;
    curve->GetDefinition(definition);
    EXPECT_EQ(definition.closure, 0);
    EXPECT_EQ(definition.order, c.order);
    EXPECT_EQ(definition.count, c.picks + 1);
    ASSERT_NE(definition.points, nullptr);
    // Open and clamped: the curve runs from the first pick to the last.
    EXPECT_NEAR(definition.points[0].x, 10.0, 1e-3);
    EXPECT_NEAR(definition.points[0].z, 5.0, 1e-3);
    EXPECT_NEAR(definition.points[c.picks].x, 10.0 + 10 * c.picks, 1e-3);
    EXPECT_NE(document_.records.back().GetObject(), nullptr);
    EXPECT_EQ(Picks().count, 0u);
    EXPECT_TRUE(Picks().points.empty());
  }
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(NurbsCurveMode, PicksOverTheBackgroundAndTooFewPicksBuildNothing) {
  // A press over the background is declined; a release over it takes nothing.
  EXPECT_FALSE(mode_.LButtonDown(engine_, 0, 10, 10, -FLT_MAX));
  mode_.LButtonUp(engine_, 0, 10, 10, 5);
  ASSERT_TRUE(mode_.LButtonDown(engine_, 0, 10, 10, 5));
  mode_.LButtonUp(engine_, 0, 10, 10, -FLT_MAX);
  EXPECT_EQ(Picks().count, 0u);
  // One pick and a double click over the background: nothing is fitted, the pick stays.
  Click(10, 10);
  mode_.LButtonDblClk(engine_, 0, 20, 20, -FLT_MAX);
  EXPECT_TRUE(document_.created.empty());
  EXPECT_EQ(Picks().count, 1u);
  // A new free-form curve mode (a new view) drops the pending picks.
  MUpdateCreateNurbsCurve other(view_modes::kNurbsCurve, nullptr);
  EXPECT_EQ(Picks().count, 0u);
}

TEST_F(NurbsCurveMode, AFitTheCurveFitRefusesMakesNoCurveAndEmptiesThePicks) {
  // 1449 picks: control points × points reach 2^21, which the fit refuses.
  for (int k = 0; k < 1448; ++k) Click(k % 200, k / 200 + (k % 3));
  DoubleClick(300, 300);
  EXPECT_TRUE(document_.created.empty());
  EXPECT_EQ(Picks().count, 0u);
}

TEST_F(NurbsCurveMode, TheDragMovesThePendingPickWithItsInvertedMarker) {
  Target target(40, 40, RGB(0, 0, 0));
  ASSERT_TRUE(mode_.LButtonDown(engine_, 0, 5, 5, 5));
  mode_.LButtonDrag(engine_, 0, 6, 7, 5);  // no device context: nothing moves
  EXPECT_EQ(Picks().points[0][0], 5.0f);
  engine_.dc = target.dc();
  mode_.LButtonDrag(engine_, 0, 10, 12, 5);
  EXPECT_EQ(target.At(10, 12), 0xFFFFFFu);
  mode_.LButtonDrag(engine_, 0, 20, 22, -FLT_MAX);  // over the background: it stays
  mode_.LButtonDrag(engine_, 0, 15, 16, 5);
  EXPECT_EQ(target.At(10, 12), 0u);
  EXPECT_EQ(target.At(15, 16), 0xFFFFFFu);
  mode_.LButtonUp(engine_, 0, 15, 16, 5);
  ASSERT_EQ(Picks().count, 1u);
  EXPECT_EQ(Picks().points[0][0], 15.0f);
  EXPECT_EQ(Picks().points[0][1], 16.0f);
  engine_.dc = nullptr;
}

TEST(NurbsCurveDefinition, OrderTwoForTwoPicksAndThreeBeyond) {
  for (uint32_t picks : {2u, 3u, 4u, 9u}) {
    const MNurbsCurve definition = MUpdateCreateNurbsCurve::FitDefinition(picks);
    EXPECT_EQ(definition.closure, 0) << picks;
    EXPECT_EQ(definition.order, picks == 2 ? 2 : 3) << picks;
    EXPECT_EQ(definition.count, int32_t(picks)) << picks;
  }
}

}  // namespace
