/*
 * Derives NURBS orders, control point counts and their limits from the point counts of one
 * polyline set, and checks edited values against them. ChooseSet makes the set current in the
 * database, counts its polylines and points, sets the status and, for a usable set only, fills in
 * the values through ComputeDefaults. Validate reads that status and those limits, so it depends
 * on an earlier ChooseSet; the first test that fails ends it through Refuse.
 */
#include "cad/FitParameters.h"

#include <algorithm>
#include <cinttypes>

#include "foundation/MBuffer.h"
#include "surface/polylines/MLayerdBaseGlobal.h"

namespace {

// The proposal of one direction from a count n: q = (n + 8) / 4, h = (n + 8) / 2.
struct Proposal {
  int32_t order, controlPoints, controlPointsMax, orderMax;
};

// For n = 5, q = 3 and h = 6: order 3 of at most 5, and 3 control points of at most 6. For n =
// 200, q = 52 is cut to order 4 and 40 control points. Whether the shape is closed plays no part
// here. The sum is 64-bit because n can be INT32_MAX, the initial fewestPoints of a curve.
Proposal Propose(int32_t n) {
  const int64_t q = (int64_t(n) + 8) / 4;
  const int64_t h = (int64_t(n) + 8) / 2;
  const int64_t order = std::max<int64_t>(2, std::min<int64_t>(4, q));
  const int64_t controlPoints = std::min<int64_t>(std::max(q, order), 40);
  return Proposal{int32_t(order), int32_t(controlPoints), int32_t(std::min<int64_t>(h, INT32_MAX)),
                  int32_t(std::min<int64_t>(5, h))};
}

// The point counts of the current set's polylines → false when it has none.
bool PolylineCounts(MLayerdBaseGlobal& database, int32_t* polylines, int32_t* fewest) {
  // Reads the database's current set, so SetCurrentSet has to come first. The outputs are written
  // only on success; after a failure the caller keeps what it put there before.
  MBuffer<double> xyz;
  MBuffer<int32_t> counts;
  if (!database.CollectSetPoints(xyz, counts) || counts.GetCount() == 0) return false;
  int32_t smallest = INT32_MAX;
  for (uint32_t i = 0; i < counts.GetCount(); ++i) smallest = std::min(smallest, *counts.GetAt(i));
  *polylines = int32_t(std::min<uint32_t>(counts.GetCount(), INT32_MAX));
  *fewest = smallest;
  return true;
}

MString OrderRange(int32_t low, int32_t high) {
  MString text;
  return text.Format("The order should be between %" PRId32 " and %" PRId32 "!", low, high);
}

MString ControlPointRange(int32_t low, int32_t high) {
  MString text;
  return text.Format("The number of control points should be between %" PRId32 " and %" PRId32
                     "!",
                     low, high);
}
const char* kLower = "\nPlease lower the order or raise the number of control points";

// Both outputs are optional, and the constant false lets a check return its refusal in one
// statement. A check that passes leaves warning and field as they were.
bool Refuse(MString* warning, FitField* field, FitField which, const MString& text) {
  if (warning != nullptr) *warning = text;
  if (field != nullptr) *field = which;
  return false;
}

// The limit and closure tests of one direction → false with the warning; `what` is "curves"
// or "surface".
bool CheckDirection(int32_t order, int32_t orderMin, int32_t orderMax, int32_t controlPoints,
                    int32_t controlPointsMin, int32_t controlPointsMax, FitField orderField,
                    FitField controlField, MString* warning, FitField* field) {
  // Both ends of a range are allowed. When order and control points are both out of range, only
  // the order is reported.
  if (order < orderMin || order > orderMax)
    return Refuse(warning, field, orderField, OrderRange(orderMin, orderMax));
  if (controlPoints < controlPointsMin || controlPoints > controlPointsMax)
    return Refuse(warning, field, controlField,
                  ControlPointRange(controlPointsMin, controlPointsMax));
  return true;
}

bool CheckClosure(int32_t closed, int32_t order, int32_t controlPoints, const char* what,
                  FitField controlField, MString* warning, FitField* field) {
  MString text;
  // A closed shape of order 4 needs 2 * 4 - 1 = 7 control points, an open one only 4. The product
  // is 64-bit so that a large order cannot overflow it.
  if (closed != 0 && 2 * int64_t(order) - 1 > controlPoints)
    return Refuse(warning, field, controlField,
                  text.Format("The number of control points should at least be twice the order "
                              "minus one, if the %s should be closed%s",
                              what, kLower));
  if (closed == 0 && order > controlPoints)
    return Refuse(warning, field, controlField,
                  text.Format("The number of control points should at least be the order, if "
                              "the %s should be open%s",
                              what, kLower));
  return true;
}

}  // namespace

const char* CurveFitParameters::ChooseSet(MLayerdBaseGlobal* database, int32_t set) {
  status = kTooFewPoints;
  fewestPoints = INT32_MAX;
  if (database != nullptr && set >= 0) {
    database->SetCurrentSet(uint32_t(set));
    int32_t polylines = 0;
    if (PolylineCounts(*database, &polylines, &fewestPoints) && fewestPoints >= 5)
      status = kUsable;
  }
  if (status != kUsable) return kRemarkTooFewPoints;
  // An unusable set has returned by now and keeps the orders, counts and limits of the choice
  // before it; the status is what makes Validate refuse them.
  ComputeDefaults();
  return kRemarkUsable;
}

void CurveFitParameters::ComputeDefaults() {
  const Proposal p = Propose(fewestPoints);
  order = p.order;
  controlPoints = p.controlPoints;
  controlPointsMin = 2;
  controlPointsMax = p.controlPointsMax;
  orderMin = 2;
  orderMax = p.orderMax;
}

bool CurveFitParameters::Validate(MString* warning, FitField* field) const {
  if (status != kUsable)
    return Refuse(warning, field, FitField::kNone,
                  MString() = "Not enough measurement points. At least 5 points required for "
                              "each polyline");
  // The closure test runs only after both values have passed their ranges, so it cannot replace a
  // range warning.
  return CheckDirection(order, orderMin, orderMax, controlPoints, controlPointsMin,
                        controlPointsMax, FitField::kOrder, FitField::kControlPoints, warning,
                        field) &&
         CheckClosure(closed, order, controlPoints, "curves", FitField::kControlPoints, warning,
                      field);
}

const char* SurfaceFitParameters::ChooseSet(MLayerdBaseGlobal* database, int32_t set) {
  polylineCount = 5;
  fewestPoints = 5;
  status = kTooFewPoints;
  if (database != nullptr && set >= 0) {
    database->SetCurrentSet(uint32_t(set));
    // Layers with several contours are ruled out before anything is counted, so polylineCount and
    // fewestPoints then stay at the 5 set above.
    if (database->FirstSliceWithSeveral() >= 0) {
      status = kSeveralContours;
    } else if (PolylineCounts(*database, &polylineCount, &fewestPoints) && fewestPoints >= 5 &&
               polylineCount >= 3) {
      status = kUsable;
    }
  }
  if (status == kSeveralContours) return kRemarkSeveralContours;
  if (status != kUsable) return kRemarkTooFewPoints;
  ComputeDefaults();
  return kRemarkUsable;
}

void SurfaceFitParameters::ComputeDefaults() {
  // Three polylines, the fewest allowed, give q = 2 and h = 5: order 2 with 2 control points, each
  // limited to 5.
  const Proposal u = Propose(polylineCount);
  const Proposal v = Propose(fewestPoints);
  uOrder = u.order;
  vOrder = v.order;
  uControlPoints = u.controlPoints;
  vControlPoints = v.controlPoints;
  uControlPointsMin = vControlPointsMin = 2;
  uControlPointsMax = u.controlPointsMax;
  vControlPointsMax = v.controlPointsMax;
  uOrderMin = vOrderMin = 2;
  uOrderMax = u.orderMax;
  vOrderMax = v.orderMax;
}

bool SurfaceFitParameters::Validate(MString* warning, FitField* field) const {
  if (status == kSeveralContours)
    return Refuse(warning, field, FitField::kNone,
                  MString() = "Set contains more than one contour in some layers.");
  if (status != kUsable)
    return Refuse(warning, field, FitField::kNone, MString() = "Not enough measurement points.");
  // The sequence decides which of several bad values is reported: v order, u order, v control
  // points, u control points, then the closure of v and last that of u.
  if (vOrder < vOrderMin || vOrder > vOrderMax)
    return Refuse(warning, field, FitField::kVOrder, OrderRange(vOrderMin, vOrderMax));
  if (uOrder < uOrderMin || uOrder > uOrderMax)
    return Refuse(warning, field, FitField::kUOrder, OrderRange(uOrderMin, uOrderMax));
  if (vControlPoints < vControlPointsMin || vControlPoints > vControlPointsMax)
    return Refuse(warning, field, FitField::kVControlPoints,
                  ControlPointRange(vControlPointsMin, vControlPointsMax));
  if (uControlPoints < uControlPointsMin || uControlPoints > uControlPointsMax)
    return Refuse(warning, field, FitField::kUControlPoints,
                  ControlPointRange(uControlPointsMin, uControlPointsMax));
  return CheckClosure(vClosed, vOrder, vControlPoints, "surface", FitField::kVControlPoints,
                      warning, field) &&
         CheckClosure(uClosed, uOrder, uControlPoints, "surface", FitField::kUControlPoints,
                      warning, field);
}
