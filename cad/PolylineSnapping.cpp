/*
 * Shapes a point, line or circle target from the polyline points around a node. SnapTargetTo goes
 * by the target's kind: a point takes the first candidate's node, a line the best of the stretches
 * FindStraightStretch grows, a circle what FitLocalCircle finds on the first candidate. Both
 * growers step through NextOf and PrevOf, so open and closed chains share one path. Lengths stay
 * in mesh units until they are handed to the target, and no state outlives a call.
 */
#include "cad/PolylineSnapping.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>

#include "cad/IVCircle.h"
#include "cad/IVLine.h"
#include "cad/MNearestObjectQuery.h"
#include "foundation/DVector4.h"
#include "foundation/Geometry3D.h"
#include "foundation/LeastSquares.h"
#include "objects/IVPoint.h"

namespace {

// Radians, about 2 degrees, measured against the whole stretch so far rather than its last
// segment. On an arc of equal segments turning 0.02 each, the next segment deviates from the chord
// by 0.02, then 0.03, then 0.04, so growth stops after three segments.
constexpr double kStraightTurn = 0.035;
constexpr double kPi = 3.14159265358979323846;

// Node navigation: −1 for none.
int64_t NextOf(const SnapChain& chain, int64_t i) {
  const int64_t n = int64_t(chain.points.size());
  if (i + 1 < n) return i + 1;
  // A closed chain of one point has no neighbour; otherwise the node would be its own.
  return chain.closed && n > 1 ? 0 : -1;
}

int64_t PrevOf(const SnapChain& chain, int64_t i) {
  const int64_t n = int64_t(chain.points.size());
  if (i > 0) return i - 1;
  return chain.closed && n > 1 ? n - 1 : -1;
}

// The angle between a → b and c → d; π when either pair coincides.
double Angle(const Point3f& a, const Point3f& b, const Point3f& c, const Point3f& d) {
  if (PointsEqual3(a, b) || PointsEqual3(c, d)) return kPi;
  return AngleBetween(a, b, c, d);
}

double PlaneDistance(const DVector4& plane, const Point3f& p) {
  return std::fabs(plane.x * p.x + plane.y * p.y + plane.z * p.z - plane.w);
}

// Zero when q is equally far from a and b, as a circle's centre is from two of its points. Without
// a plane normal, DBL_MAX pushes the candidate's error past the bound.
double BisectorDistance(const Point3f& a, const Point3f& b, const Point3f& q) {
  DVector4 plane;
  BisectorPlane(plane, a, b);
  const double length = std::sqrt(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z);
  if (length == 0.0) return DBL_MAX;
  return std::fabs(plane.x * q.x + plane.y * q.y + plane.z * q.z - plane.w) / length;
}

}  // namespace

void FindStraightStretch(const SnapChain& chain, uint32_t node, Point3f& p0, Point3f& p1) {
  const int64_t count = int64_t(chain.points.size());
  int64_t i0 = node;
  int64_t i1 = NextOf(chain, node);
  if (i1 < 0) {
    i1 = node;
    i0 = PrevOf(chain, node);
    if (i0 < 0) i0 = node;
  }
  p0 = chain.points[size_t(i0)];
  p1 = chain.points[size_t(i1)];
  // Forward, never reaching the start node again.
  int64_t steps = 2;
  // The last node taken forward, skipped duplicates included, so that the backward walk on a
  // closed chain stops there.
  int64_t last = i1;
  for (int64_t v = NextOf(chain, i1); v >= 0 && v != i0 && steps < count;
       v = NextOf(chain, v), ++steps) {
    const Point3f& q = chain.points[size_t(v)];
    if (PointsEqual3(q, p1)) {
      last = v;
      continue;
    }
    if (!(Angle(p0, p1, p1, q) < kStraightTurn)) break;
    p1 = q;
    last = v;
  }
  // Backward, never reaching the nodes the forward walk took.
  for (int64_t v = PrevOf(chain, i0); v >= 0 && v != last && steps < count;
       v = PrevOf(chain, v), ++steps) {
    const Point3f& q = chain.points[size_t(v)];
    if (PointsEqual3(q, p0)) continue;
    // Backward points are judged against the stretch already lengthened forward, so the forward
    // side has first claim on the direction.
    if (!(Angle(p1, p0, p0, q) < kStraightTurn)) break;
    p0 = q;
  }
}

bool FitLocalCircle(const SnapChain& chain, uint32_t node, LocalCircle& out) {
  // On failure only the points are emptied; centre, normal and radius keep what they held, being
  // written after the last check.
  out.points.clear();
  if (chain.points.size() < 2) return false;
  int64_t back = node;
  int64_t front = NextOf(chain, node);
  if (front < 0) {
    front = node;
    back = PrevOf(chain, node);
    if (back < 0) return false;
  }
  std::deque<Point3f> l = {chain.points[size_t(back)], chain.points[size_t(front)]};
  DVector4 plane;
  MPlaneFitSums planeSums;
  MCircleFitSums circleSums;
  double tau = 0.2;
  double deltaBack = 0.0;
  double deltaFront = 0.0;
  Point3f centre;
  double r = 0.0;
  const size_t most = chain.points.size();
  std::vector<Point3f> work;
  auto asVector = [&]() {
    work.assign(l.begin(), l.end());
    return work.data();
  };
  while (back != front && l.size() < most) {
    const size_t n = l.size();
    // The bisector partner sits a fifth of the points in from the growing end: with n = 10, l[2]
    // for the back and l[7] for the front. A partner farther away gives a steadier bisector than
    // the adjacent point.
    const size_t k = n / 5;
    double backError = FLT_MAX;
    double frontError = FLT_MAX;
    const int64_t backCandidate = PrevOf(chain, back);
    const int64_t frontCandidate = NextOf(chain, front);
    if (backCandidate >= 0) {
      const Point3f& p = chain.points[size_t(backCandidate)];
      if (n == 2) {
        FitPlaneToPoints(plane, planeSums, asVector(), 2, &p);
        deltaBack = MaxPlaneDistance(plane, work.data(), 2, &p);
        float radius = 0.0f;
        CircleThrough3Points(centre, radius, l[0], l[1], p);
        r = radius;
        backError = 0.0;
      } else {
        deltaBack = std::max(deltaBack, PlaneDistance(plane, p));
        // The deviation from the plane must stay below 5% of the radius and below 0.5 mm;
        // otherwise the error keeps FLT_MAX and this end cannot grow.
        if (deltaBack / r < 0.05 && deltaBack / 10000.0 < 0.5) {
          // Mean of the bisector's miss and the radial miss, relative to the radius: 60 and 40
          // with r = 1000 give 0.05.
          backError = (BisectorDistance(p, l[k], centre) +
                       std::fabs(Distance3(p, centre) - r)) / (2.0 * r);
        }
      }
    }
    if (frontCandidate >= 0) {
      const Point3f& q = chain.points[size_t(frontCandidate)];
      if (n == 2) {
        FitPlaneToPoints(plane, planeSums, asVector(), 2, &q);
        deltaFront = MaxPlaneDistance(plane, work.data(), 2, &q);
        frontError = 0.0;
      } else {
        deltaFront = std::max(deltaFront, PlaneDistance(plane, q));
        if (deltaFront / r < 0.05 && deltaFront / 10000.0 < 0.5) {
          frontError = (BisectorDistance(q, l[n - 1 - k], centre) +
                        std::fabs(Distance3(q, centre) - r)) / (2.0 * r);
        }
      }
    }
    const double m = std::min(backError, frontError);
    if (!(m <= tau)) break;
    // A running mean that can only fall: the first point taken has error 0 and brings 0.2 to 0.1;
    // an error of 0.04 at n = 3 then gives (2 · 0.1 + 0.04) / 3 = 0.08.
    tau = std::min(tau, ((double(n) - 1.0) * tau + m) / double(n));
    const bool takeBack = backError <= frontError;
    const Point3f x = chain.points[size_t(takeBack ? backCandidate : frontCandidate)];
    // The plane is refitted at n = 2, 3, 4 and then at multiples of ten; in between the point only
    // enters the sums, so that the next refit still counts it.
    if (n >= 5 && n % 10 != 0) {
      planeSums.Add(double(x.x), double(x.y), double(x.z));
    } else {
      if (n == 2) {
        FitPlaneToPoints(plane, planeSums, asVector(), 2, &x);
      } else {
        AddPointAndFitPlane(plane, planeSums, x);
      }
      deltaBack = deltaFront = MaxPlaneDistance(plane, asVector(), int32_t(n), &x);
      // The circle sums are held in the old plane's local frame and do not fit a new normal; they
      // are refilled below from all of l before x is added.
      circleSums.Reset();
    }
    DVector4 normal = plane;
    normal.w = 0.0;
    if (circleSums.n == 0) {
      for (const Point3f& p : l) {
        double px = p.x, py = p.y, pz = p.z;
        normal.ToLocalFrame(px, py, pz);
        circleSums.Add(px, py);
      }
    }
    double xx = x.x, xy = x.y, xz = x.z;
    normal.ToLocalFrame(xx, xy, xz);
    circleSums.Add(xx, xy);
    MFittedCircle fitted;
    if (!circleSums.Solve(fitted) || !std::isfinite(fitted.r) || fitted.r > 1e20) return false;
    r = fitted.r;
    // The planar fit yields no depth, so the centre takes that of the newest point along the
    // normal.
    double cx = fitted.a, cy = fitted.b, cz = xz;
    normal.FromLocalFrame(cx, cy, cz);
    centre = Point3f(float(cx), float(cy), float(cz));
    if (takeBack) {
      l.push_front(x);
      back = backCandidate;
    } else {
      l.push_back(x);
      front = frontCandidate;
    }
  }
  if (l.size() < 4) return false;
  double total = 0.0;
  double longest = 0.0;
  double running = 0.0;
  for (size_t j = 0; j + 1 < l.size(); ++j) {
    const double s = Distance3(l[j + 1], l[j]);
    // A chord of 0.6 r spans about 35 degrees; a zero radius fails here as well.
    if (!(s / r <= 0.6)) return false;
    bool straight = j == 0 || PointsEqual3(l[j - 1], l[j]) || PointsEqual3(l[j - 1], l[j + 1]);
    if (!straight) {
      // For equal segments the angle at l[j + 1] is half the turn, so turns below about 0.1 rad
      // count as straight; the angle at l[j] is small only when the polyline folds back.
      straight = std::min(Angle(l[j], l[j + 1], l[j], l[j - 1]),
                          Angle(l[j + 1], l[j], l[j + 1], l[j - 1])) < 0.05;
    }
    if (straight) {
      running += s;
    } else {
      longest = std::max(longest, running);
      running = s;
    }
    total += s;
  }
  if (total > 0.0 && longest / total > 0.5) return false;
  if (!(total / r >= 0.43)) return false;
  out.centre = centre;
  out.normal = Point3f(float(plane.x), float(plane.y), float(plane.z));
  out.radius = float(r);
  out.points.assign(l.begin(), l.end());
  return true;
}

SnapTarget SnapTargetOf(MDynBase* target) {
  if (IVPoint::From(target) != nullptr) return SnapTarget::kPoint;
  if (IVLine::From(target) != nullptr) return SnapTarget::kLine;
  if (IVCircle::From(target) != nullptr) return SnapTarget::kCircle;
  return SnapTarget::kNone;
}

namespace {

constexpr double kUnits = 10000.0;

void ToMillimetres(const Point3f& p, float out[3]) {
  out[0] = static_cast<float>(p.x / kUnits);
  out[1] = static_cast<float>(p.y / kUnits);
  out[2] = static_cast<float>(p.z / kUnits);
}

}  // namespace

bool SnapTargetTo(MDynBase* target, const std::vector<SnapCandidate>& candidates, const float q[3],
                  double best, bool rebuildLine, bool distanceToPoint, float& distance) {
  if (candidates.empty()) return false;
  const SnapCandidate& first = candidates.front();
  switch (SnapTargetOf(target)) {
    case SnapTarget::kPoint: {
      float p[3];
      ToMillimetres(first.chain.points[first.node], p);
      IVPoint::From(target)->SetPosition(p[0], p[1], p[2]);
      distance = static_cast<float>(best / kUnits);
      return true;
    }
    case SnapTarget::kLine: {
      double nearest = DBL_MAX;
      Point3f a, b;
      for (const SnapCandidate& c : candidates) {
        Point3f p0, p1;
        FindStraightStretch(c.chain, c.node, p0, p1);
        const float e0[3] = {p0.x, p0.y, p0.z};
        const float e1[3] = {p1.x, p1.y, p1.z};
        const double d = DistanceToLine(q, e0, e1);
        // Strict, so that equal distances keep the earlier candidate and a NaN never wins; if none
        // wins, the line stays untouched.
        if (d < nearest) {
          nearest = d;
          a = p0;
          b = p1;
        }
      }
      if (nearest == DBL_MAX) return false;
      IVLine* line = IVLine::From(target);
      ToMillimetres(a, line->GetShape().start);
      ToMillimetres(b, line->GetShape().end);
      if (rebuildLine) line->Rebuild(IVCurveBased::kRebuildTolerance);
      distance = static_cast<float>((distanceToPoint ? best : nearest) / kUnits);
      return true;
    }
    case SnapTarget::kCircle: {
      LocalCircle fitted;
      if (!FitLocalCircle(first.chain, first.node, fitted)) return false;
      std::vector<float> xyz;
      xyz.reserve(3 * fitted.points.size());
      for (const Point3f& p : fitted.points) {
        float mm[3];
        ToMillimetres(p, mm);
        xyz.insert(xyz.end(), mm, mm + 3);
      }
      IVCircle* circle = IVCircle::From(target);
      // Comes before the shape is filled, so that refused points return before centre, normal and
      // radius are written here.
      if (!circle->SetPoints(xyz.data(), uint32_t(fitted.points.size()))) return false;
      CircleShape& shape = circle->GetShape();
      ToMillimetres(fitted.centre, shape.centre);
      shape.normal[0] = fitted.normal.x;
      shape.normal[1] = fitted.normal.y;
      shape.normal[2] = fitted.normal.z;
      shape.radius = static_cast<float>(fitted.radius / kUnits);
      distance = static_cast<float>(best / kUnits);
      return true;
    }
    case SnapTarget::kNone:
      break;
  }
  return false;
}
