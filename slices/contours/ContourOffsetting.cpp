/*
 * Moves the closed contours of a polyline list sideways so that the part grows or shrinks, or only
 * cleans them. OffsetContourList drives the work: it copies each source contour, runs the point
 * filters over the copy, hands it to OffsetContour and appends the surviving pieces to the result.
 * OffsetContour offsets vertex by vertex; while some edge comes out reversed, it has
 * RepairCollapsedEdges rebuild the contour and starts again. Three wrappers change FixParams() or
 * offsetFactor around a call of OffsetContourList and restore them, so calls must not overlap.
 */
#include "slices/contours/ContourOffsetting.h"

#include <cassert>
#include <cmath>
#include <memory>
#include <new>

#include "foundation/NumericHelpers.h"
#include "slices/contours/ContourList.h"
#include "slices/contours/ContourPointFilters.h"
#include "slices/contours/ContourPoints.h"
#include "slices/NodeChain.h"
#include "slices/contours/OffsetGeometry.h"

float offsetFactor = 1.0f;

namespace {

// |trunc(d × factor)| in single precision, as the tolerances are defined (0.01 × 10000 gives
// 100), kept within [0, INT32_MAX]; a factor that is not a number gives 0.
int32_t Tolerance(int32_t d, float factor) {
  const float product = std::fabs(float(d) * factor);
  if (!(product >= 0.0f)) return 0;
  // The float literal rounds to 2147483648. The largest float below it, 2147483520, fits an int32,
  // so the cast below cannot overflow.
  if (product >= 2147483647.0f) return INT32_MAX;
  return int32_t(product);
}

// trunc(d × factor) in double, so a factor of 1 gives d itself; kept within the int32 range.
int32_t MovedDistance(int32_t d, float factor) {
  // Double holds every int32 exactly: d = 16777217 with factor 1 stays 16777217, where single
  // precision would give 16777216.
  const double product = std::trunc(double(d) * double(factor));
  if (std::isnan(product)) return 0;
  if (product >= 2147483647.0) return INT32_MAX;
  if (product <= -2147483647.0) return -INT32_MAX;
  return int32_t(product);
}

// A crossing point of the repair as a contour point: truncated, false outside the int32 range.
bool TruncatedPoint(double x, double y, Point2i& point) {
  // The bounds are open because truncation goes towards zero: −2147483648.5 still becomes
  // INT32_MIN. Writing the test as a negated conjunction also rejects NaN.
  if (!(x > -2147483649.0 && x < 2147483648.0 && y > -2147483649.0 && y < 2147483648.0))
    return false;
  point = Point2i(int32_t(x), int32_t(y));
  return true;
}

// The points that replace the run of flagged vertices from `cur` to `end` (indices into the
// contour, end > cur). False when a point would leave the int32 range.
bool RepairRun(const MPolyline& contour, int32_t curIndex, int32_t endIndex, ContourPoints& out) {
  // The indices may lie beyond the contour's count, since the caller walks on past the last
  // vertex; CyclicPoint wraps them.
  const Point2i prev = CyclicPoint(contour, curIndex - 1);
  const Point2i cur = CyclicPoint(contour, curIndex);
  const Point2i end = CyclicPoint(contour, endIndex);
  const Point2i after = CyclicPoint(contour, endIndex + 1);
  double x = 0.0, y = 0.0;
  Point2i p(0, 0);
  if (endIndex == curIndex + 1) {
    // One reversed edge: where the neighbouring edges' lines meet, else a point between.
    if (CrossingBeyondEnd(x, y, prev, cur, end, after) ||
        CrossingBeyondEnd(x, y, after, end, prev, cur) ||
        CrossingBeyondBoth(x, y, prev, cur, end, after)) {
      if (!TruncatedPoint(x, y, p)) return false;
      out.Push(p);
      return true;
    }
    // The neighbouring edges do not meet usably, so the heights of prev and after over the line of
    // the reversed edge decide where a single point goes.
    const double s1 = SignedLineDistance(prev, cur, end);
    const double s2 = SignedLineDistance(after, cur, end);
    // One neighbour lies on the edge's line, which would make a ratio below useless or a division
    // by zero. The edge's midpoint is taken, summed in 64 bits so that two large coordinates
    // cannot overflow.
    if (s1 * s2 == 0.0) {
      out.Push(
          Point2i(int32_t((int64_t(cur.x) + end.x) / 2), int32_t((int64_t(cur.y) + end.y) / 2)));
      return true;
    }
    const double t1 = std::fabs(std::trunc(s1));
    const double t2 = std::fabs(std::trunc(s2));
    // The point goes on the side whose neighbour is further away, level with the nearer one: s1 =
    // 100 and s2 = 40 put it 0.4 of the way from cur to prev, 40 from the line. With equal whole
    // distances nothing is pushed, and both ends of the edge go.
    if (t2 < t1) {
      if (!PointTowards(cur, prev, s2 / s1, p)) return false;
      out.Push(p);
    } else if (t2 > t1) {
      if (!PointTowards(end, after, s1 / s2, p)) return false;
      out.Push(p);
    }
    return true;
  }
  // A longer run: its inner vertices go.
  const Point2i beforeEnd = CyclicPoint(contour, endIndex - 1);
  const Point2i afterCur = CyclicPoint(contour, curIndex + 1);
  // A run here has at least three vertices and each branch leaves at most two points; a single
  // edge above turns two vertices into at most one. That is why every repair shrinks the contour.
  if (CrossingBeyondEnd(x, y, prev, cur, beforeEnd, end)) {
    if (!TruncatedPoint(x, y, p)) return false;
    out.Push(p);
    out.Push(end);
  } else if (CrossingBeyondEnd(x, y, after, end, cur, afterCur)) {
    if (!TruncatedPoint(x, y, p)) return false;
    out.Push(cur);
    out.Push(p);
  } else if (CrossingBeyondBoth(x, y, prev, cur, end, after)) {
    if (!TruncatedPoint(x, y, p)) return false;
    out.Push(p);
  } else {
    out.Push(cur);
    out.Push(end);
  }
  return true;
}

void FreeSlot(MPolyline*& slot) {
  delete slot;
  slot = nullptr;
}

}  // namespace

// Works on flags where a vertex between two reversed edges holds 2 and the ends of a run hold 1.
// With edges 3→4 and 4→5 reversed, vertices 3, 4 and 5 hold 1, 2 and 1, and the run goes from 3 to
// 5. Starting at firstGood keeps the walk from beginning inside a run.
bool RepairCollapsedEdges(MPolyline*& slot, const int32_t* flags, int32_t n, int32_t firstGood) {
  if (firstGood < 0) {
    FreeSlot(slot);
    return true;
  }
  const MPolyline& contour = *slot;
  ContourPoints out;
  // Room for n points is enough, as no run gives more points than it had vertices.
  if (!out.Allocate(n)) return false;
  const int32_t stop = firstGood + n;
  for (int32_t k = firstGood; k < stop;) {
    if (flags[k % n] == 0) {
      out.Push(CyclicPoint(contour, k));
      ++k;
      continue;
    }
    // The run ends at the next vertex flagged exactly once; runs never pass firstGood, whose
    // incoming edge kept its direction.
    int32_t end = k + 1;
    while (end < stop && flags[end % n] != 1) ++end;
    // A run without an end, or a replacing point out of range, drops the contour. This still
    // returns true, so that OffsetContour reports a degenerated contour and not a lack of memory.
    if (end >= stop || !RepairRun(contour, k, end, out)) {
      FreeSlot(slot);
      return true;
    }
    k = end + 1;
  }
  out.HandTo(*slot);
  return true;
}

// Each round offsets the whole contour into a separate block and takes it over only when no edge
// is reversed. Otherwise the block is discarded and the repaired, still unmoved contour is offset
// by the full d again, so distances never add up over the rounds.
int32_t OffsetContour(MPolyline*& slot, int32_t d) {
  if (d == 0 || slot == nullptr) return 0;
  for (;;) {
    MPolyline& contour = *slot;
    // Coincident points are removed a second time because SmoothSpikes can move a corner onto
    // another point.
    if (!RemoveCoincidentPoints(contour) || !SmoothSpikes(contour, d) ||
        !RemoveCoincidentPoints(contour)) {
      return -1;
    }
    const int32_t n = contour.count;
    if (n < 3) return n;
    // Keeps 3 × n, the room for three output points per vertex, within the int32 range.
    if (n > INT32_MAX / 3) return -1;
    ContourPoints out;
    std::unique_ptr<int32_t[]> flags(new (std::nothrow) int32_t[size_t(n)]());
    if (!out.Allocate(3 * n) || flags == nullptr) return -1;
    int32_t firstGood = -1;
    int32_t reversals = 0;
    for (int32_t k = 0; k < n; ++k) {
      const VertexOffset r = OffsetVertex(CyclicPoint(contour, k - 1), CyclicPoint(contour, k),
                                          CyclicPoint(contour, k + 1), d, out);
      if (r == VertexOffset::kOutOfRange) return 1;
      if (r == VertexOffset::kReversed) {
        ++reversals;
        // The reversed edge runs from vertex k − 1 to k, so both its ends are counted; for k = 0
        // the first of them is vertex n − 1.
        ++flags[size_t((k + n - 1) % n)];
        ++flags[size_t(k)];
      } else if (k >= 1 && firstGood < 0) {
        firstGood = k;
      }
    }
    // The closing edge can be compared only now, when the offset points of both the last and the
    // first vertex exist.
    const Point2i closingFrom = CyclicPoint(contour, n - 1);
    const Point2i closingTo = CyclicPoint(contour, 0);
    const Point2i lastOut = out.Last();
    const Point2i firstOut = out.At(0);
    if (!SameDirection(&closingFrom, &closingTo, &lastOut, &firstOut)) {
      ++reversals;
      ++flags[size_t(n - 1)];
      ++flags[0];
    }
    if (reversals == 0) {
      out.HandTo(contour);
      return 0;
    }
    if (!RepairCollapsedEdges(slot, flags.get(), n, firstGood)) return -1;
    if (slot == nullptr) return reversals;
    // Every repair removes points from each run it rebuilds.
    assert(slot->count < n);
    // Where assert is compiled out, this check still ends the loop by dropping a contour that did
    // not shrink.
    if (slot->count >= n) {
      FreeSlot(slot);
      return reversals;
    }
  }
}

void AssignSplitFlags(const MPolyline& source, MPolyline*& pieces) {
  if (pieces == nullptr) return;
  const int c = source.orientation == kPolylineClockwise ? 2 : 1;
  // A lone piece that changed its running direction has turned inside out, and one that crosses
  // itself has class 0; neither equals c, so both are freed.
  if (pieces->next == nullptr) {
    if (ContourList::ComputeAreaAndOrientation(*pieces) != c) FreeSlot(pieces);
    return;
  }
  for (MPolyline* p = pieces; p != nullptr; p = p->next) {
    p->outer = ContourList::ComputeAreaAndOrientation(*p) == c ? source.outer
                                                               : uint8_t((source.outer + 1) % 2);
  }
}

bool OffsetContourList(MPolylineList& result, const MPolylineList& source, int32_t D) {
  result.Init();
  const bool moving = D != 0;
  // Serves only to scale the tolerances, for example 0.01 × 10000 = 100; `moving` stays false, so
  // no contour is displaced.
  if (!moving) D = 10000;
  // Each contour takes D or −D; INT32_MIN has no negation.
  if (D == INT32_MIN) D = -INT32_MAX;
  const MFixReduction& settings = FixParams().reduction;
  const float factor = offsetFactor;
  // Points at the link to fill next, so appending keeps the order and needs no special case for an
  // empty list.
  MPolyline** tail = &result.head;
  int32_t appended = 0;
  const uint8_t firstPass = D < 0 ? kPolylineOuter : kPolylineInner;
  for (int pass = 0; pass < 2; ++pass) {
    const uint8_t taken = pass == 0 ? firstPass : uint8_t(1 - firstPass);
    for (const MPolyline* q = source.head; q != nullptr; q = q->next) {
      if (q->outer != taken || q->count == 0) continue;
      // The class before cleaning, against which a run that does not move checks the cleaned copy.
      const int class0 = ContourList::ComputeAreaAndOrientation(*q);
      MPolyline* p = MPolyline::CreateCopy(*q);
      bool ok = p != nullptr;
      const int32_t d = q->outer == q->orientation ? D : -D;
      ok = ok && RemoveStraightPoints(*p);
      if (ok && settings.equalPointReduction)
        ok = ReduceEqualPoints(*p, Tolerance(d, settings.equalPointParameter));
      if (ok && settings.dataReduction) {
        const int32_t e = Tolerance(d, settings.dataReductionParameter);
        ok = ReduceDataForward(*p, e) && ReduceData(*p, e);
      }
      if (ok && settings.nearPointReduction) {
        const int32_t e = Tolerance(d, settings.nearPointParameter);
        // The filter gets the signed d as well as the tolerance, because it offsets the ends of
        // short edges on trial. This d is not scaled by offsetFactor.
        ok = RemoveCoincidentPoints(*p) && MergeNearPoints(*p, e, d);
      }
      if (ok && settings.loopReduction && ContourList::ComputeAreaAndOrientation(*p) == 0)
        ok = ContourList::Normalize(*p, p->count);
      int32_t m = 0;
      if (ok && moving) {
        // With a scaled distance of 0 this returns 0 at once and leaves the cleaned points in
        // place.
        m = OffsetContour(p, MovedDistance(d, factor));
        ok = m >= 0;
      }
      if (ok && moving && p != nullptr) {
        // A positive m means the contour degenerated. The slot may be null already, when the
        // repair freed it, or may still hold an unmoved contour that must not reach the result.
        if (m > 0) {
          FreeSlot(p);
        } else if (factor > 0.0f &&
                   (settings.loopReduction || ContourList::ComputeAreaAndOrientation(*p) == 0)) {
          const int mode =
              (q->outer == kPolylineOuter && D > 0) || (q->outer == kPolylineInner && D < 0) ? 1
                                                                                             : 0;
          ok = ContourList::SplitAtCrossings(mode, p);
        }
        // Runs even when nothing was split, so with offsetFactor 0 and D other than 0 a contour
        // whose class the cleaning changed is still dropped.
        if (ok) AssignSplitFlags(*q, p);
      } else if (ok && !moving && ContourList::ComputeAreaAndOrientation(*p) != class0) {
        ok = p->SetPoints(q->points, q->count);
      }
      if (!ok) {
        // After a failure p is in no list yet and has to be freed separately from the nodes
        // already appended.
        DeleteChain(p);
        result.Init();
        return false;
      }
      while (p != nullptr) {
        // The link is saved first, since each piece is cut from its chain before it is appended or
        // deleted.
        MPolyline* next = p->next;
        p->next = nullptr;
        if (p->count > 0) {
          *tail = p;
          tail = &p->next;
          ++appended;
        } else {
          delete p;
        }
        p = next;
      }
    }
  }
  result.count = appended;
  result.UpdateBox();
  return true;
}

bool OffsetLayer(MPolylineList& result, const MPolylineList& source, int32_t D) {
  return OffsetContourList(result, source, D);
}

bool OffsetLayerForConversion(MPolylineList& list, int32_t D) {
  MFixParams& params = FixParams();
  const MFixReduction saved = params.reduction;
  const float savedFactor = offsetFactor;
  params.reduction.equalPointReduction = 1;
  params.reduction.dataReduction = 1;
  params.reduction.loopReduction = 0;
  offsetFactor = 0.0f;
  switch (params.filterStatus) {
    case kFilterFine:
      params.reduction.equalPointParameter = params.equalPointParameterFine;
      params.reduction.dataReductionParameter = params.dataReductionParameterFine;
      break;
    case kFilterCoarse:
      params.reduction.equalPointParameter = params.equalPointParameterCoarse;
      params.reduction.dataReductionParameter = params.dataReductionParameterCoarse;
      break;
    case kFilterFurther:
      params.reduction.equalPointParameter = params.further[0];
      params.reduction.dataReductionParameter = params.further[1];
      break;
    default:
      break;
  }
  // A separate list is needed because OffsetContourList empties its result before it reads the
  // source; passing `list` as both would lose the contours.
  MPolylineList cleaned;
  const bool ok = OffsetContourList(cleaned, list, D);
  // The settings go back before the outcome is looked at, so a failed run restores them too.
  params.reduction = saved;
  offsetFactor = savedFactor;
  if (ok) list = std::move(cleaned);
  return ok;
}

bool OffsetLayerWithSettings(MPolylineList& result, const MPolylineList& source, int32_t D,
                             const MFixReduction& reduction) {
  MFixParams& params = FixParams();
  // A full copy of the settings, so assigning `reduction` over them loses nothing. offsetFactor is
  // not touched, and contours move by its current share of D.
  const MFixReduction saved = params.reduction;
  params.reduction = reduction;
  const bool ok = OffsetContourList(result, source, D);
  params.reduction = saved;
  return ok;
}

// Only the two values changed here are saved; the switches for the single clean-up steps apply as
// they stand.
bool CleanLayerContours(MPolylineList& result, const MPolylineList& source, int32_t D) {
  MFixParams& params = FixParams();
  const float savedParameter = params.reduction.dataReductionParameter;
  const float savedFactor = offsetFactor;
  params.reduction.dataReductionParameter = 0.1f;
  offsetFactor = 0.0f;
  const bool ok = OffsetContourList(result, source, D);
  params.reduction.dataReductionParameter = savedParameter;
  offsetFactor = savedFactor;
  return ok;
}
