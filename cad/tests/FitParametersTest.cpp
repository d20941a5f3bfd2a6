// The rules of the fit parameter dialogs: which polyline sets are usable, the parameters
// proposed from their point counts, and the values OK refuses.
#include "cad/FitParameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/tests/PolylineSetFixture.h"
#include "foundation/MObjectRef.h"
#include "surface/polylines/MLayerdBaseGlobal.h"

namespace {

using fit_fixture::StoreCounts;
using fit_fixture::Uniform;

TEST(CurveFitParameters, UsableSetsAndTheProposedValues) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> layers;  // empty: the set holds nothing
    const char* remark;
    int32_t fewest, order, controlPoints, controlPointsMax, orderMax;
  };
  const Case cases[] = {
      {"shortest 12: order 4, 5 control points", {{12}, {30}, {20, 40}}, "Set OK.", 12, 4, 5, 10, 5},
      {"shortest 5", Uniform(3, 5), "Set OK.", 5, 3, 3, 6, 5},
      {"many points: 40 control points at most", Uniform(2, 400), "Set OK.", 400, 4, 40, 204, 5},
      {"shortest 4", {{4}, {50}}, "Not enough measurement points. Impossible to create surface",
       4, 0, 2, 100, 5},
      {"no polylines", {}, "Not enough measurement points. Impossible to create surface",
       INT32_MAX, 0, 2, 100, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MObjectRef ref("MLayerdBaseGlobal");
    MLayerdBaseGlobal& base = *MLayerdBaseGlobal::From(ref.GetObject());
    if (!c.layers.empty()) StoreCounts(base, 3, c.layers);
    CurveFitParameters p;
    EXPECT_STREQ(p.ChooseSet(&base, 3), c.remark);
    EXPECT_EQ(base.GetCurrentSet(), 3u);
    EXPECT_EQ(p.fewestPoints, c.fewest);
    EXPECT_EQ(p.order, c.order);
    EXPECT_EQ(p.controlPoints, c.controlPoints);
    EXPECT_EQ(p.controlPointsMin, 2);
    EXPECT_EQ(p.controlPointsMax, c.controlPointsMax);
    EXPECT_EQ(p.orderMin, 2);
    EXPECT_EQ(p.orderMax, c.orderMax);
  }
  CurveFitParameters none;
  EXPECT_STREQ(none.ChooseSet(nullptr, 0), CurveFitParameters::kRemarkTooFewPoints);
  MObjectRef ref("MLayerdBaseGlobal");
  EXPECT_STREQ(none.ChooseSet(MLayerdBaseGlobal::From(ref.GetObject()), -1),
               CurveFitParameters::kRemarkTooFewPoints);
}

TEST(CurveFitParameters, ValidateRefusesTheFirstRuleBroken) {
  const char* lower = "\nPlease lower the order or raise the number of control points";
  struct Case {
    int32_t status, order, controlPoints, closed;
    std::string warning;
    FitField field;
  };
  const std::vector<Case> cases = {
      {1, 4, 5, 1, "Not enough measurement points. At least 5 points required for each polyline",
       FitField::kNone},
      {0, 6, 20, 1, "The order should be between 2 and 5!", FitField::kOrder},
      {0, 1, 20, 1, "The order should be between 2 and 5!", FitField::kOrder},
      {0, 4, 11, 1, "The number of control points should be between 2 and 10!",
       FitField::kControlPoints},
      {0, 4, 6, 1,
       std::string("The number of control points should at least be twice the order minus one, "
                   "if the curves should be closed") + lower,
       FitField::kControlPoints},
      {0, 4, 3, 0,
       std::string("The number of control points should at least be the order, if the curves "
                   "should be open") + lower,
       FitField::kControlPoints},
      {0, 4, 7, 1, "", FitField::kNone},
      {0, 4, 4, 0, "", FitField::kNone},
  };
  for (const Case& c : cases) {
    CurveFitParameters p;
    p.status = c.status;
    p.controlPointsMax = 10;
    p.order = c.order;
    p.controlPoints = c.controlPoints;
    p.closed = c.closed;
    MString warning;
    FitField field = FitField::kNone;
    EXPECT_EQ(p.Validate(&warning, &field), c.warning.empty()) << c.warning;
    EXPECT_EQ(std::string(warning.c_str()), c.warning);
    EXPECT_EQ(field, c.field) << c.warning;
  }
}

TEST(SurfaceFitParameters, UsableSetsAndTheProposedValues) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> layers;
    int32_t status;
    const char* remark;
    int32_t uOrder, uControlPoints, vOrder, vControlPoints;
  };
  const char* fewRemark = "Not enough measurement points. Impossible to create surface";
  const Case cases[] = {
      {"12 polylines of 40 points", Uniform(12, 40), 0, "Set OK.", 4, 5, 4, 12},
      {"3 polylines of 5 points", Uniform(3, 5), 0, "Set OK.", 2, 2, 3, 3},
      {"2 polylines with many points", Uniform(2, 400), 2, fewRemark, 2, 2, 2, 2},
      {"a polyline of 4 points", {{40}, {4}, {40}}, 2, fewRemark, 2, 2, 2, 2},
      {"two contours in one layer", {{40}, {40, 40}, {40}, {40}}, 1,
       "Set contains more than one contour in some layers. Impossible to create surface", 2, 2, 2,
       2},
      {"no polylines", {}, 2, fewRemark, 2, 2, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MObjectRef ref("MLayerdBaseGlobal");
    MLayerdBaseGlobal& base = *MLayerdBaseGlobal::From(ref.GetObject());
    if (!c.layers.empty()) StoreCounts(base, 2, c.layers);
    SurfaceFitParameters p;
    EXPECT_STREQ(p.ChooseSet(&base, 2), c.remark);
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(p.uOrder, c.uOrder);
    EXPECT_EQ(p.uControlPoints, c.uControlPoints);
    EXPECT_EQ(p.vOrder, c.vOrder);
    EXPECT_EQ(p.vControlPoints, c.vControlPoints);
  }
  // 12 × 40: the limits.
  MObjectRef ref("MLayerdBaseGlobal");
  MLayerdBaseGlobal& base = *MLayerdBaseGlobal::From(ref.GetObject());
  StoreCounts(base, 2, Uniform(12, 40));
  SurfaceFitParameters p;
  p.ChooseSet(&base, 2);
  EXPECT_EQ(p.polylineCount, 12);
  EXPECT_EQ(p.fewestPoints, 40);
  EXPECT_EQ(p.uControlPointsMax, 10);
  EXPECT_EQ(p.vControlPointsMax, 24);
  EXPECT_EQ(p.uOrderMax, 5);
  EXPECT_EQ(p.vOrderMax, 5);
}

TEST(SurfaceFitParameters, ValidateTestsVBeforeUAndClosureLast) {
  struct Case {
    int32_t status, uOrder, uControlPoints, uClosed, vOrder, vControlPoints, vClosed;
    const char* start;  // of the warning, "" for accepted
    FitField field;
  };
  const Case cases[] = {
      {1, 3, 5, 0, 3, 5, 1, "Set contains more than one contour in some layers.", FitField::kNone},
      {2, 3, 5, 0, 3, 5, 1, "Not enough measurement points.", FitField::kNone},
      {0, 9, 5, 0, 9, 5, 1, "The order should be between 2 and 4!", FitField::kVOrder},
      {0, 9, 5, 0, 3, 5, 1, "The order should be between 2 and 5!", FitField::kUOrder},
      {0, 3, 99, 0, 3, 30, 1, "The number of control points should be between 2 and 20!",
       FitField::kVControlPoints},
      {0, 3, 99, 0, 3, 5, 1, "The number of control points should be between 2 and 10!",
       FitField::kUControlPoints},
      {0, 3, 2, 0, 3, 4, 1, "The number of control points should at least be twice the order minus "
       "one, if the surface should be closed", FitField::kVControlPoints},
      {0, 3, 2, 0, 3, 5, 1, "The number of control points should at least be the order, if the "
       "surface should be open", FitField::kUControlPoints},
      {0, 3, 5, 1, 3, 5, 1, "", FitField::kNone},
  };
  for (const Case& c : cases) {
    SurfaceFitParameters p;
    p.status = c.status;
    p.uControlPointsMax = 10;
    p.vControlPointsMax = 20;
    p.vOrderMax = 4;
    p.uOrder = c.uOrder;
    p.uControlPoints = c.uControlPoints;
    p.uClosed = c.uClosed;
    p.vOrder = c.vOrder;
    p.vControlPoints = c.vControlPoints;
    p.vClosed = c.vClosed;
    MString warning;
    FitField field = FitField::kNone;
    EXPECT_EQ(p.Validate(&warning, &field), c.start[0] == 0) << c.start;
    EXPECT_EQ(std::string(warning.c_str()).rfind(c.start, 0), 0u) << warning.c_str();
    EXPECT_EQ(field, c.field) << c.start;
  }
}

}  // namespace
