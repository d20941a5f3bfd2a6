#include "slices/contours/MContourOp.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <new>
#include <numeric>
#include <vector>

#include "foundation/NumericHelpers.h"
#include "slices/NodeChain.h"
#include "slices/contours/ContourPoints.h"

namespace {

// The direction from `at` to the first point of the contour, starting at index `from` and
// stepping by `step` (+1 or −1), that differs from `at`. The contour holds such a point: the
// segment through `at` has a second end.
Vector2l DirectionAlong(const MPolyline& contour, const Point2i& at, int32_t from, int32_t step) {
  for (int32_t k = 0; k < contour.count; ++k) {
    const Point2i p = CyclicPoint(contour, from + step * k);
    if (!SamePoint(p, at)) return Difference(p, at);
  }
  return Vector2l{0, 0};
}

void SideDirections(const MIntersectionSide& side, Vector2l& in, Vector2l& out) {
  const MPolyline& c = *side.contour;
  const Point2i start = CyclicPoint(c, side.index);
  const Point2i end = CyclicPoint(c, side.index + 1);
  in = side.place == SegmentPlace::kStart ? DirectionAlong(c, start, side.index - 1, -1)
                                          : Difference(start, end);
  out = side.place == SegmentPlace::kEnd ? DirectionAlong(c, end, side.index + 2, 1)
                                         : Difference(end, start);
}

}  // namespace

int MContourOp::SegmentIntersection(const MSegmentRecord& a, const MSegmentRecord& b,
                                    MIntersection out[2]) {
  if (b.maxY < a.minY) return 0;
  const SegmentMeeting meeting = MeetSegments(a.start, a.end, b.start, b.end);
  for (int32_t k = 0; k < meeting.count; ++k) {
    MIntersection& e = out[k];
    e = MIntersection();
    e.x = meeting.point[k].x;
    e.y = meeting.point[k].y;
    e.a = MIntersectionSide{a.index, a.contour, a.input, meeting.point[k].onA};
    e.b = MIntersectionSide{b.index, b.contour, b.input, meeting.point[k].onB};
    e.kind = uint8_t(meeting.kind);
  }
  return meeting.kind;
}

bool MContourOp::FindIntersections(MIntersectionList& list, MSegmentTable& table) {
  table.SortByMinX();
  const int32_t count = table.Count();
  std::vector<const MSegmentRecord*> active;
  try {
    active.reserve(64);
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t first = 0;  // the active list is active[first ..]
  for (int32_t i = 0; i < count; ++i) {
    const MSegmentRecord& record = table.Record(i);
    for (size_t k = first; k < active.size(); ++k) {
      const MSegmentRecord& other = *active[k];
      if (record.maxY < other.minY || other.maxY < record.minY) continue;
      MIntersection found[2];
      const int kind = SegmentIntersection(other, record, found);
      const int elements = kind == 4 ? 2 : kind == 0 ? 0 : 1;
      for (int e = 0; e < elements; ++e) {
        if (!list.Add(found[e])) return false;
      }
    }
    const auto at =
        std::upper_bound(active.begin() + ptrdiff_t(first), active.end(), record.maxX,
                         [](int32_t maxX, const MSegmentRecord* r) { return maxX < r->maxX; });
    try {
      active.insert(at, &record);
    } catch (const std::bad_alloc&) {
      return false;
    }
    const int64_t nextMinX = i + 1 < count ? int64_t(table.Record(i + 1).minX) : INT64_MAX;
    while (first < active.size() && active[first]->maxX < nextMinX) ++first;
    if (first > 4096 && first * 2 > active.size()) {
      active.erase(active.begin(), active.begin() + ptrdiff_t(first));
      first = 0;
    }
  }
  return true;
}

MContourOp::Directions MContourOp::CrossingGeometry(const MIntersection& element) {
  Directions d;
  SideDirections(element.a, d.aIn, d.aOut);
  SideDirections(element.b, d.bIn, d.bOut);
  return d;
}

bool MContourOp::IsCrossing(MIntersection& element) {
  const Directions d = CrossingGeometry(element);
  const Vector2l& reference = d.aIn;
  auto same = [](const Vector2l& u, const Vector2l& v) { return SameWay(u, v); };
  // Angles measured counter-clockwise from aIn, in [0, 2π).
  auto before = [&](const Vector2l& u, const Vector2l& v) {
    return RelativeAngleBefore(reference, u, v);
  };
  auto isSmallest = [&](const Vector2l& v) {
    return !before(d.aOut, v) && !before(d.bIn, v) && !before(d.bOut, v);
  };
  auto isLargest = [&](const Vector2l& v) {
    return !before(v, d.aOut) && !before(v, d.bIn) && !before(v, d.bOut);
  };

  if (same(d.aIn, d.bOut) && same(d.aOut, d.bIn)) return false;
  if (same(d.aIn, d.bIn) && same(d.aOut, d.bOut)) {
    element.mark = kMarkAlong;
    return true;
  }
  if (same(d.aIn, d.bOut)) {
    if (isLargest(d.aOut)) return false;
    if (isLargest(d.bIn)) return true;
  }
  if (same(d.bIn, d.aOut)) {
    if (isSmallest(d.bOut)) return false;
    if (isSmallest(d.bIn)) {
      element.SwapSides();
      return true;
    }
  }
  if (same(d.aIn, d.bIn)) {
    if (!before(d.bOut, d.aOut)) element.SwapSides();
    return true;
  }
  if (same(d.aOut, d.bOut)) return true;
  if (isSmallest(d.bIn)) {
    if (isLargest(d.bOut)) {
      element.SwapSides();
      return true;
    }
    return false;
  }
  if (isSmallest(d.bOut)) return isLargest(d.bIn);
  return false;
}

bool MContourOp::ResolveLoops(MPolyline& contour, MIntersectionList& crossings, int32_t loopLimit) {
  const int32_t n = contour.count;
  const int32_t total = crossings.Count();
  // The last element whose side A index is `index` and whose loop is at most the limit, with
  // `cursor` moved to the first element of that index or beyond (indices only grow).
  auto lastLoopAt = [&](int32_t index, int32_t& cursor) -> const MIntersection* {
    while (cursor < total && crossings[cursor].a.index < index) ++cursor;
    const MIntersection* found = nullptr;
    for (int32_t k = cursor; k < total && crossings[k].a.index == index; ++k) {
      if (crossings[k].loopLength <= loopLimit) found = &crossings[k];
    }
    return found;
  };

  std::vector<int32_t> walk;
  try {
    walk.reserve(size_t(n) * 2 + 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  auto append = [&walk](int32_t x, int32_t y) {
    const size_t m = walk.size();
    if (m >= 2 && walk[m - 2] == x && walk[m - 1] == y) return;
    walk.push_back(x);
    walk.push_back(y);
  };
  auto rounded = [](const MIntersection& e) {
    return Point2i(RoundDoubleToInt(e.x), RoundDoubleToInt(e.y));
  };

  // The start: after a loop that closes over point 0, else point 0.
  int32_t index = 0;
  Point2i start(contour.X(0), contour.Y(0));
  int32_t cursor = 0;
  for (int32_t i = 0; i < n;) {
    const MIntersection* e = lastLoopAt(i, cursor);
    if (e == nullptr) {
      ++i;
      continue;
    }
    if (e->b.index < e->a.index) {
      start = rounded(*e);
      index = e->b.index;
      break;
    }
    i = e->b.index;
  }
  append(start.x, start.y);

  cursor = 0;
  while (index < n - 1) {
    const MIntersection* e = lastLoopAt(index, cursor);
    if (e != nullptr) {
      if (e->b.index < e->a.index) break;
      const Point2i p = rounded(*e);
      append(p.x, p.y);
      index = e->b.index;
    } else {
      append(contour.X(index + 1), contour.Y(index + 1));
      ++index;
    }
  }
  size_t m = walk.size();
  while (m > 2 && walk[m - 2] == walk[0] && walk[m - 1] == walk[1]) m -= 2;
  crossings.Clear();
  return contour.SetPoints(walk.data(), int32_t(m / 2));
}

// --- Combine: the arrangement of a self-crossing contour -----------------------------------------

// MContourOp::Combine: a self-crossing contour rebuilt from the planar arrangement of its own
// segments.
//
// The segments are cut at every point where the contour meets itself; points that coincide
// (found exactly: equal vertices, a vertex on a segment, several segments through one crossing)
// become one node. Pieces between the same two nodes lie on one another and become one edge,
// whose flow counts how often and which way the contour runs along it. Around every node the
// edges are ordered by their exact directions, which gives the faces of the arrangement; the
// winding number of each face follows from the outer face (0) across the edges. The pieces are
// the boundary of the faces of positive winding, traced with that region on their left and
// turning as sharply as possible at each node, so touching pieces stay apart.

namespace {

struct Event {
  double t;         // position on the segment, 0 at its start and 1 at its end
  int32_t element;  // the crossing element that put it there
  int32_t node;     // the node it belongs to
  bool sideA;       // the segment is the element's side A
};

// A piece of segment `segment` between two nodes, or (merged) an edge of the arrangement.
struct Edge {
  int32_t low;      // the smaller node
  int32_t high;     // the larger node
  int32_t flow;     // how often the contour runs from low to high, less the other way
  int32_t segment;  // a segment the edge lies on; its direction, signed by `forward`, leads
                    // from low to high
  bool forward;
};

class UnionFind {
 public:
  explicit UnionFind(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
  int32_t Find(int32_t x) {
    while (parent_[size_t(x)] != x) {
      parent_[size_t(x)] = parent_[size_t(parent_[size_t(x)])];
      x = parent_[size_t(x)];
    }
    return x;
  }
  // The smaller root stays, so a node that holds a contour vertex is represented by one.
  void Unite(int32_t a, int32_t b) {
    a = Find(a);
    b = Find(b);
    if (a == b) return;
    if (b < a) std::swap(a, b);
    parent_[size_t(b)] = a;
  }

 private:
  std::vector<int32_t> parent_;
};

class Arrangement {
 public:
  Arrangement(const MPolyline& contour, const MIntersectionList& crossings)
      : contour_(contour),
        crossings_(crossings),
        n_(contour.count),
        nodes_(size_t(n_) + size_t(crossings.Count())) {}

  // The loops of the positive region as point lists (x, y pairs).
  void Build(bool clockwise, std::vector<std::vector<int32_t>>& loops) {
    CollectEvents();
    UniteEqualEvents();
    MakeEdges();
    OrderAroundNodes();
    TraceFaces();
    ComputeWindings();
    TraceBoundary(clockwise ? -1 : 1, loops);
  }

 private:
  // Vertex i for 0 <= i <= n (n is vertex 0 again).
  Point2i Vertex(int32_t i) const {
    if (i == n_) i = 0;
    return Point2i(contour_.X(i), contour_.Y(i));
  }
  Vector2l SegmentDirection(int32_t i) const { return Difference(Vertex(i + 1), Vertex(i)); }

  int32_t VertexAt(const MIntersectionSide& side) const {
    return side.place == SegmentPlace::kStart ? side.index : (side.index + 1) % n_;
  }

  // The exact position of event `e` on segment `segment`.
  Fraction ExactPosition(int32_t segment, const Event& e) const {
    const MIntersection& c = crossings_[e.element];
    const Point2i p = Vertex(segment);
    const Vector2l d = SegmentDirection(segment);
    if (c.kind == 1) {
      const MIntersectionSide& other = e.sideA ? c.b : c.a;
      const Point2i r = Vertex(other.index);
      const Vector2l dr = SegmentDirection(other.index);
      Fraction f{Cross(Difference(r, p), dr), Cross(d, dr)};
      if (f.den < 0) {
        f.num = -f.num;
        f.den = -f.den;
      }
      return f;
    }
    // An integer point on the segment.
    const Point2i q(int32_t(c.x), int32_t(c.y));
    return Fraction{Dot(Difference(q, p), d), Dot(d, d)};
  }

  // Converting a 128-bit integer to double is a library call; most values fit 64 bits.
  static double ToDouble(Int128 v) {
    return v >= INT64_MIN && v <= INT64_MAX ? double(int64_t(v)) : double(v);
  }
  static double ApproximatePosition(const Fraction& f) { return ToDouble(f.num) / ToDouble(f.den); }

  void CollectEvents() {
    std::vector<int32_t> perSegment(size_t(n_) + 1, 0);
    const int32_t total = crossings_.Count();
    nodeOfElement_.assign(size_t(total), -1);
    for (int32_t k = 0; k < total; ++k) {
      const MIntersection& c = crossings_[k];
      int32_t node;
      if (c.kind == 1) {
        node = n_ + k;
      } else {
        const bool aVertex = c.a.place != SegmentPlace::kInside;
        const bool bVertex = c.b.place != SegmentPlace::kInside;
        node = aVertex ? VertexAt(c.a) : VertexAt(c.b);
        if (aVertex && bVertex) nodes_.Unite(VertexAt(c.a), VertexAt(c.b));
      }
      nodeOfElement_[size_t(k)] = node;
      if (c.a.place == SegmentPlace::kInside) ++perSegment[size_t(c.a.index) + 1];
      if (c.b.place == SegmentPlace::kInside) ++perSegment[size_t(c.b.index) + 1];
    }
    for (int32_t i = 0; i < n_; ++i) perSegment[size_t(i) + 1] += perSegment[size_t(i)];
    eventStart_ = perSegment;
    events_.resize(size_t(perSegment[size_t(n_)]));
    std::vector<int32_t> fill(perSegment.begin(), perSegment.end() - 1);
    for (int32_t k = 0; k < total; ++k) {
      const MIntersection& c = crossings_[k];
      for (int side = 0; side < 2; ++side) {
        const MIntersectionSide& s = side == 0 ? c.a : c.b;
        if (s.place != SegmentPlace::kInside) continue;
        Event e{0.0, k, nodeOfElement_[size_t(k)], side == 0};
        e.t = ApproximatePosition(ExactPosition(s.index, e));
        events_[size_t(fill[size_t(s.index)]++)] = e;
      }
    }
  }

  // Sign of the difference of two positions on one segment: the rounded positions decide when
  // they are far enough apart to be certain (each lies within a few units in the last place of
  // the true one, which is in [0, 1]), the exact fractions otherwise.
  int Compare(int32_t segment, const Event& x, const Event& y) const {
    constexpr double kCertain = 1e-13;
    if (x.t < y.t - kCertain) return -1;
    if (x.t > y.t + kCertain) return 1;
    return CompareFractions(ExactPosition(segment, x), ExactPosition(segment, y));
  }

  void UniteEqualEvents() {
    for (int32_t i = 0; i < n_; ++i) {
      const auto first = events_.begin() + eventStart_[size_t(i)];
      const auto last = events_.begin() + eventStart_[size_t(i) + 1];
      std::sort(first, last,
                [this, i](const Event& x, const Event& y) { return Compare(i, x, y) < 0; });
      for (int32_t k = eventStart_[size_t(i)]; k + 1 < eventStart_[size_t(i) + 1]; ++k) {
        const Event& e = events_[size_t(k)];
        const Event& f = events_[size_t(k) + 1];
        if (Compare(i, e, f) == 0) nodes_.Unite(e.node, f.node);
      }
    }
  }

  // The pieces between consecutive nodes of every segment. Only pieces of segments that overlap
  // another one (kind 4) can join the same two nodes; those are sorted and merged.
  void MakeEdges() {
    std::vector<char> overlapping(size_t(n_), 0);
    for (int32_t k = 0; k < crossings_.Count(); ++k) {
      const MIntersection& c = crossings_[k];
      if (c.kind == 4) overlapping[size_t(c.a.index)] = overlapping[size_t(c.b.index)] = 1;
    }
    std::vector<Edge> shared;
    edges_.reserve(size_t(n_) + events_.size());
    for (int32_t i = 0; i < n_; ++i) {
      std::vector<Edge>& into = overlapping[size_t(i)] ? shared : edges_;
      int32_t from = nodes_.Find(i);
      auto addPiece = [&](int32_t to) {
        if (to == from) return;
        into.push_back(from < to ? Edge{from, to, 1, i, true} : Edge{to, from, -1, i, false});
        from = to;
      };
      for (int32_t k = eventStart_[size_t(i)]; k < eventStart_[size_t(i) + 1]; ++k)
        addPiece(nodes_.Find(events_[size_t(k)].node));
      addPiece(nodes_.Find((i + 1) % n_));
    }
    std::vector<Event>().swap(events_);
    std::sort(shared.begin(), shared.end(), [](const Edge& a, const Edge& b) {
      return a.low != b.low ? a.low < b.low : a.high < b.high;
    });
    for (size_t k = 0; k < shared.size(); ++k) {
      if (k > 0 && shared[k].low == shared[k - 1].low && shared[k].high == shared[k - 1].high) {
        edges_.back().flow += shared[k].flow;
      } else {
        edges_.push_back(shared[k]);
      }
    }
  }

  // Half-edge h of edge h / 2 leaves its low node when h is even, its high node when odd.
  int32_t Origin(int32_t h) const {
    const Edge& e = edges_[size_t(h / 2)];
    return h % 2 == 0 ? e.low : e.high;
  }
  Vector2l Direction(int32_t h) const {
    const Edge& e = edges_[size_t(h / 2)];
    const Vector2l d = SegmentDirection(e.segment);
    return (h % 2 == 0) == e.forward ? d : Negated(d);
  }
  int32_t Flow(int32_t h) const {
    const Edge& e = edges_[size_t(h / 2)];
    return h % 2 == 0 ? e.flow : -e.flow;
  }

  void OrderAroundNodes() {
    const size_t halfEdges = edges_.size() * 2;
    const size_t nodeCount = size_t(n_) + size_t(crossings_.Count());
    rotationStart_.assign(nodeCount + 1, 0);
    for (size_t h = 0; h < halfEdges; ++h) ++rotationStart_[size_t(Origin(int32_t(h))) + 1];
    for (size_t v = 0; v < nodeCount; ++v) rotationStart_[v + 1] += rotationStart_[v];
    rotation_.resize(halfEdges);
    std::vector<int32_t> fill(rotationStart_.begin(), rotationStart_.end() - 1);
    for (size_t h = 0; h < halfEdges; ++h)
      rotation_[size_t(fill[size_t(Origin(int32_t(h)))]++)] = int32_t(h);
    position_.resize(halfEdges);
    for (size_t v = 0; v < nodeCount; ++v) {
      const auto first = rotation_.begin() + rotationStart_[v];
      const auto last = rotation_.begin() + rotationStart_[v + 1];
      std::sort(first, last,
                [this](int32_t a, int32_t b) { return AngleBefore(Direction(a), Direction(b)); });
      for (int32_t k = rotationStart_[v]; k < rotationStart_[v + 1]; ++k)
        position_[size_t(rotation_[size_t(k)])] = k - rotationStart_[v];
    }
  }

  // The half-edge that follows `h` around the face on its left: at h's end node, the one
  // next clockwise from h's twin.
  int32_t NextAroundFace(int32_t h) const { return next_[size_t(h)]; }

  void TraceFaces() {
    const int32_t halfEdges = int32_t(edges_.size() * 2);
    next_.resize(size_t(halfEdges));
    for (int32_t h = 0; h < halfEdges; ++h) {
      const int32_t twin = h ^ 1;
      const int32_t v = Origin(twin);
      const int32_t first = rotationStart_[size_t(v)];
      const int32_t degree = rotationStart_[size_t(v) + 1] - first;
      const int32_t p = position_[size_t(twin)];
      next_[size_t(h)] = rotation_[size_t(first + (p + degree - 1) % degree)];
    }
    face_.assign(size_t(halfEdges), -1);
    for (int32_t h = 0; h < halfEdges; ++h) {
      if (face_[size_t(h)] >= 0) continue;
      const int32_t id = int32_t(faceFirst_.size());
      faceFirst_.push_back(h);
      for (int32_t g = h; face_[size_t(g)] < 0; g = NextAroundFace(g)) face_[size_t(g)] = id;
    }
  }

  // The outer face lies west of the lowest of the leftmost vertices: on the left of its last
  // edge that points into the upper half-plane, or of its last edge when none does.
  int32_t OuterFace() {
    int32_t lowest = nodes_.Find(0);
    for (int32_t i = 1; i < n_; ++i) {
      const Point2i p = Vertex(i);
      const Point2i q = Vertex(lowest);
      if (p.x < q.x || (p.x == q.x && p.y < q.y)) lowest = nodes_.Find(i);
    }
    const int32_t first = rotationStart_[size_t(lowest)];
    const int32_t last = rotationStart_[size_t(lowest) + 1];
    int32_t chosen = rotation_[size_t(last - 1)];
    for (int32_t k = first; k < last; ++k) {
      if (HalfPlane(Direction(rotation_[size_t(k)])) == 0) chosen = rotation_[size_t(k)];
    }
    return face_[size_t(chosen)];
  }

  void ComputeWindings() {
    winding_.assign(faceFirst_.size(), 0);
    std::vector<char> known(faceFirst_.size(), 0);
    std::vector<int32_t> queue;
    queue.reserve(faceFirst_.size());
    const int32_t outer = OuterFace();
    known[size_t(outer)] = 1;
    queue.push_back(outer);
    for (size_t q = 0; q < queue.size(); ++q) {
      const int32_t f = queue[q];
      const int32_t start = faceFirst_[size_t(f)];
      int32_t h = start;
      do {
        // The face on h's left winds `Flow(h)` more than the one on its right.
        const int32_t right = face_[size_t(h ^ 1)];
        const int32_t across = winding_[size_t(f)] - Flow(h);
        if (!known[size_t(right)]) {
          known[size_t(right)] = 1;
          winding_[size_t(right)] = across;
          queue.push_back(right);
        }
        assert(winding_[size_t(right)] == across);
        h = NextAroundFace(h);
      } while (h != start);
    }
  }

  bool IsBoundary(int32_t h, int32_t sense) const {
    return sense * winding_[size_t(face_[size_t(h)])] > 0 &&
           sense * winding_[size_t(face_[size_t(h ^ 1)])] <= 0;
  }

  Point2i NodePoint(int32_t node) const {
    if (node < n_) return Vertex(node);
    const MIntersection& c = crossings_[node - n_];
    return Point2i(RoundDoubleToInt(c.x), RoundDoubleToInt(c.y));
  }

  void TraceBoundary(int32_t sense, std::vector<std::vector<int32_t>>& loops) {
    const int32_t halfEdges = int32_t(edges_.size() * 2);
    std::vector<char> used(size_t(halfEdges), 0);
    std::vector<int32_t> chain;
    for (int32_t h = 0; h < halfEdges; ++h) {
      if (used[size_t(h)] || !IsBoundary(h, sense)) continue;
      chain.clear();
      int32_t g = h;
      do {
        used[size_t(g)] = 1;
        chain.push_back(g);
        g = NextOnBoundary(g, sense);
      } while (g != h);
      std::vector<int32_t> points;
      const size_t m = chain.size();
      for (size_t k = 0; k < m; ++k) {
        const int32_t in = chain[(k + m - 1) % m];
        const int32_t out = chain[k];
        if (SameWay(Direction(in), Direction(out))) continue;
        const Point2i p = NodePoint(Origin(out));
        if (!points.empty() && points[points.size() - 2] == p.x && points.back() == p.y) continue;
        points.push_back(p.x);
        points.push_back(p.y);
      }
      while (points.size() > 2 && points[0] == points[points.size() - 2] &&
             points[1] == points.back()) {
        points.resize(points.size() - 2);
      }
      if (points.size() < 6) continue;
      if (sense < 0) ReversePairs(points);
      loops.push_back(std::move(points));
    }
  }

  // From `h`, the boundary half-edge that leaves h's end node first clockwise from h's twin:
  // the edges passed lie inside the region.
  int32_t NextOnBoundary(int32_t h, int32_t sense) const {
    const int32_t twin = h ^ 1;
    const int32_t v = Origin(twin);
    const int32_t first = rotationStart_[size_t(v)];
    const int32_t degree = rotationStart_[size_t(v) + 1] - first;
    int32_t p = position_[size_t(twin)];
    for (int32_t step = 0; step < degree; ++step) {
      p = (p + degree - 1) % degree;
      const int32_t g = rotation_[size_t(first + p)];
      if (IsBoundary(g, sense)) return g;
    }
    return twin;  // unreachable: the region's boundary passes through every node it enters
  }

  static void ReversePairs(std::vector<int32_t>& xy) {
    for (size_t i = 0, j = xy.size() - 2; i < j; i += 2, j -= 2) {
      std::swap(xy[i], xy[j]);
      std::swap(xy[i + 1], xy[j + 1]);
    }
  }

  const MPolyline& contour_;
  const MIntersectionList& crossings_;
  const int32_t n_;
  UnionFind nodes_;
  std::vector<int32_t> nodeOfElement_;
  std::vector<int32_t> eventStart_;
  std::vector<Event> events_;
  std::vector<Edge> edges_;
  std::vector<int32_t> rotationStart_;
  std::vector<int32_t> rotation_;
  std::vector<int32_t> position_;
  std::vector<int32_t> next_;
  std::vector<int32_t> face_;
  std::vector<int32_t> faceFirst_;
  std::vector<int32_t> winding_;
};

}  // namespace

bool MContourOp::Combine(const MPolyline& contour, const MIntersectionList& crossings,
                         bool clockwise, MPolyline*& pieces) {
  pieces = nullptr;
  if (contour.count < 3) return true;
  std::vector<std::vector<int32_t>> loops;
  try {
    Arrangement arrangement(contour, crossings);
    arrangement.Build(clockwise, loops);
  } catch (const std::bad_alloc&) {
    return false;
  }
  MPolyline** link = &pieces;
  for (const std::vector<int32_t>& loop : loops) {
    MPolyline* piece = new (std::nothrow) MPolyline;
    if (piece == nullptr || !piece->SetPoints(loop.data(), int32_t(loop.size() / 2))) {
      delete piece;
      DeleteChain(pieces);
      pieces = nullptr;
      return false;
    }
    if (piece->AreaSum() == 0.0) {
      delete piece;
      continue;
    }
    piece->outer = kPolylineInner;
    piece->kind = kPolylineClosed;
    piece->typeCode = kTypeCodeNone;
    piece->orientation =
        MPolyline::IsPositive(piece) ? kPolylineClockwise : kPolylineCounterClockwise;
    *link = piece;
    link = &piece->next;
  }
  return true;
}
