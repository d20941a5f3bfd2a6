// Offsets and splits compared with Clipper 1 (libpolyclipping) on the same contours, when it is
// installed: offsets of contours without sharp corners against ClipperOffset with miter joins,
// and the area of the pieces of self-crossing contours against Clipper's simplification.
#include <gtest/gtest.h>

#ifdef VX_HAVE_CLIPPER
#include <clipper.hpp>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "slices/contours/ContourList.h"
#include "slices/contours/ContourOffsetting.h"
#include "slices/MPolylineList.h"
#include "slices/NodeChain.h"
#include "slices/contours/OffsetGeometry.h"

namespace {

#ifdef VX_HAVE_CLIPPER

using Points = std::vector<int32_t>;

MPolyline* Contour(const Points& xy, uint8_t outer, uint8_t orientation) {
  MPolyline* p = new MPolyline;
  p->SetPoints(xy.data(), int32_t(xy.size() / 2));
  p->kind = kPolylineClosed;
  p->outer = outer;
  p->orientation = orientation;
  return p;
}

ClipperLib::Path PathOf(const MPolyline& p) {
  ClipperLib::Path path;
  for (int32_t i = 0; i < p.count; ++i) path.emplace_back(p.X(i), p.Y(i));
  return path;
}

// A smooth closed blob of n points around (cx, cy), clockwise when `clockwise` (y up).
Points Blob(std::mt19937& random, int n, double cx, double cy, double radius, bool clockwise) {
  std::uniform_real_distribution<double> phase(0.0, 6.283);
  const double p1 = phase(random), p2 = phase(random);
  Points xy;
  for (int i = 0; i < n; ++i) {
    const double a = (clockwise ? -1.0 : 1.0) * 6.283185307179586 * i / n;
    const double r = radius * (1.0 + 0.12 * std::sin(3 * a + p1) + 0.05 * std::sin(5 * a + p2));
    xy.push_back(int32_t(std::lround(cx + r * std::cos(a))));
    xy.push_back(int32_t(std::lround(cy + r * std::sin(a))));
  }
  return xy;
}

// The closed contours of both results as lists of points (x, y pairs).
using Outlines = std::vector<std::vector<double>>;

Outlines OutlinesOf(const MPolylineList& list) {
  Outlines outlines;
  for (const MPolyline* p = list.head; p != nullptr; p = p->next)
    outlines.emplace_back(p->points, p->points + 2 * p->count);
  return outlines;
}

Outlines OutlinesOf(const ClipperLib::Paths& paths) {
  Outlines outlines;
  for (const ClipperLib::Path& path : paths) {
    outlines.emplace_back();
    for (const ClipperLib::IntPoint& q : path) {
      outlines.back().push_back(double(q.X));
      outlines.back().push_back(double(q.Y));
    }
  }
  return outlines;
}

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  double t = length2 == 0.0 ? 0.0 : ((px - ax) * dx + (py - ay) * dy) / length2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The largest distance of a vertex of `from` from the outlines of `to`.
double WorstVertexDistance(const Outlines& from, const Outlines& to) {
  double worst = 0.0;
  for (const auto& a : from) {
    for (size_t i = 0; i + 1 < a.size(); i += 2) {
      double best = 1e300;
      for (const auto& b : to) {
        const size_t n = b.size() / 2;
        for (size_t k = 0; k < n; ++k) {
          const size_t l = (k + 1) % n;
          best = std::min(best, DistanceToSegment(a[i], a[i + 1], b[2 * k], b[2 * k + 1], b[2 * l],
                                                  b[2 * l + 1]));
        }
      }
      worst = std::max(worst, best);
    }
  }
  return worst;
}

// The smallest distance of (x, y) from a vertex of `to`.
double DistanceToVertex(double x, double y, const Outlines& to) {
  double best = 1e300;
  for (const auto& b : to)
    for (size_t k = 0; k + 1 < b.size(); k += 2)
      best = std::min(best, std::hypot(x - b[k], y - b[k + 1]));
  return best;
}

// At the outer side of a turn Clipper computes the corner as we do, from the exact normals, so
// the corners agree within a unit. At the inner side it intersects offset edges drawn through
// rounded points, which moves the corner along the contour by up to 0.7 / sin(turn) units
// while ours stays exact: there each corner lies on the other's outline, within the three
// roundings of 0.71 units between them (ours, Clipper's edge ends and its corner).
constexpr double kOutlineTolerance = 2.2;

TEST(ClipperCrossCheck, OffsetsMatchClipperMiterJoins) {
  std::mt19937 random(17);
  MFixReduction exact;  // no clean-up: the contours are offset as they are
  exact.equalPointReduction = exact.nearPointReduction = exact.dataReduction = 0;
  int outerCorners = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const int n = 40 + 20 * (round % 9);
    const bool outer = round % 2 == 0;
    MPolylineList source;
    source.AddHead(
        outer ? Contour(Blob(random, n, 0, 0, 150000, true), kPolylineOuter, kPolylineClockwise)
              : Contour(Blob(random, n, 0, 0, 60000, false), kPolylineInner,
                        kPolylineCounterClockwise));
    const MPolyline& contour = *source.head;
    for (int32_t distance : {5000, -5000, 12000}) {
      SCOPED_TRACE(distance);
      MPolylineList result;
      ASSERT_TRUE(OffsetLayerWithSettings(result, source, distance, exact));
      ASSERT_EQ(result.count, 1);

      ClipperLib::ClipperOffset offset(1e9, 0.25);
      offset.AddPath(PathOf(contour), ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
      ClipperLib::Paths theirs;
      // Clipper grows whatever polygon it is given; a hole grows when the part shrinks.
      offset.Execute(theirs, outer ? distance : -distance);
      ASSERT_EQ(theirs.size(), 1u);
      const Outlines ours = OutlinesOf(result);
      const Outlines clipper = OutlinesOf(theirs);
      // Where the offset folds an edge over (a bend tighter than the distance) the vertices no
      // longer follow the source's one by one; the outlines are still compared.
      const bool oneByOne = result.head->count == contour.count;
      for (int32_t k = 0; oneByOne && k < contour.count; ++k) {
        const int32_t before = (k + contour.count - 1) % contour.count;
        const int32_t after = (k + 1) % contour.count;
        const int64_t turn = (int64_t(contour.X(k)) - contour.X(before)) *
                                 (int64_t(contour.Y(after)) - contour.Y(k)) -
                             (int64_t(contour.Y(k)) - contour.Y(before)) *
                                 (int64_t(contour.X(after)) - contour.X(k));
        const double x = result.head->X(k), y = result.head->Y(k);
        if (turn * distance < 0) {
          EXPECT_LE(DistanceToVertex(x, y, clipper), 1.0) << "outer corner " << k;
          ++outerCorners;
        } else {
          EXPECT_LE(WorstVertexDistance({{x, y}}, clipper), kOutlineTolerance)
              << "inner corner " << k;
        }
      }
      EXPECT_LE(WorstVertexDistance(clipper, ours), kOutlineTolerance);
      EXPECT_LE(WorstVertexDistance(ours, clipper), kOutlineTolerance);
    }
  }
  EXPECT_GT(outerCorners, 1000);
}

// The area of the region that Clipper keeps of one contour with the fill rule, and its piece
// count.
double ClipperArea(const MPolyline& contour, ClipperLib::PolyFillType rule, size_t& pieces) {
  ClipperLib::Paths out;
  ClipperLib::SimplifyPolygon(PathOf(contour), out, rule);
  pieces = out.size();
  double area = 0.0;
  for (const ClipperLib::Path& p : out) area += ClipperLib::Area(p);
  return area;
}

double Perimeter(const MPolyline* chain) {
  double length = 0.0;
  for (; chain != nullptr; chain = chain->next) {
    for (int32_t i = 0; i < chain->count; ++i) {
      const int32_t j = (i + 1) % chain->count;
      length += PointDistance(chain->X(i), chain->Y(i), chain->X(j), chain->Y(j));
    }
  }
  return length;
}

TEST(ClipperCrossCheck, TheFillRuleOfTheSplit) {
  // Worked by hand: two clockwise lobes of 125 joined by a counter-clockwise middle of 50. A
  // clockwise contour keeps what it winds around clockwise: Clipper's negative fill (its areas
  // are positive counter-clockwise).
  MPolyline* s = Contour({0, 0, 0, 10, 10, 10, 20, 0, 30, 10, 40, 10, 40, 0, 30, 0, 20, 10, 10, 0},
                         kPolylineOuter, kPolylineClockwise);
  size_t pieces = 0;
  EXPECT_EQ(ClipperArea(*s, ClipperLib::pftNegative, pieces), 250.0);
  EXPECT_EQ(pieces, 2u);
  ASSERT_TRUE(ContourList::SplitAtCrossings(1, s));
  EXPECT_EQ(ContourList::ListSignedArea(s), 250.0);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->next, nullptr);
  EXPECT_EQ(s->next->next, nullptr);
  DeleteChain(s);
}

TEST(ClipperCrossCheck, SplitAreasMatchClipper) {
  std::mt19937 random(1717);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const int n = 5 + int(random() % 120);
    Points xy;
    if (round % 2 == 0) {
      // Random points in a square: many crossings.
      std::uniform_int_distribution<int32_t> coordinate(-100000, 100000);
      for (int i = 0; i < 2 * n; ++i) xy.push_back(coordinate(random));
    } else {
      // A circle with random radii: a few loops.
      std::uniform_real_distribution<double> radius(20000, 100000);
      for (int i = 0; i < n; ++i) {
        const double a = -6.283185307179586 * i / n;
        const double r = radius(random);
        xy.push_back(int32_t(std::lround(r * std::cos(a))));
        xy.push_back(int32_t(std::lround(r * std::sin(a))));
      }
    }
    const bool clockwise = random() % 2 == 0;
    MPolyline* contour =
        Contour(xy, kPolylineOuter, clockwise ? kPolylineClockwise : kPolylineCounterClockwise);
    const Points before(contour->points, contour->points + 2 * contour->count);
    size_t pieces = 0;
    // Clipper's area is positive counter-clockwise, ours positive clockwise.
    const double theirs = clockwise ? ClipperArea(*contour, ClipperLib::pftNegative, pieces)
                                    : -ClipperArea(*contour, ClipperLib::pftPositive, pieces);
    const double simple = std::fabs(ClipperArea(*contour, ClipperLib::pftNonZero, pieces));
    ASSERT_TRUE(ContourList::SplitAtCrossings(1, contour));
    if (contour != nullptr && contour->next == nullptr &&
        Points(contour->points, contour->points + 2 * contour->count) == before) {
      // Left as it was: it does not cross itself, whichever way it runs. (Clipper moves a
      // vertex by a unit now and then.)
      EXPECT_NEAR(ContourList::Area(*contour), simple, 1.0 + Perimeter(contour));
    } else {
      const double ours = ContourList::ListSignedArea(contour);
      // Crossing points are rounded to whole units on both sides.
      EXPECT_NEAR(ours, theirs, 1.0 + Perimeter(contour));
    }
    DeleteChain(contour);
  }
}

#else

TEST(ClipperCrossCheck, NeedsClipper) {
  GTEST_SKIP() << "Clipper 1 (libpolyclipping-dev) is not installed; tools/bench installs it";
}

#endif

}  // namespace
