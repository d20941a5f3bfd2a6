#include "slices/MSegmentList.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/Geometry2D.h"
#include "foundation/NumericHelpers.h"
#include "foundation/Point2i.h"
#include "slices/LayerShapes.h"
#include "slices/NodeChain.h"

namespace {

constexpr double kRadians = 3.14159265359 / 180.0;

int32_t WholeSegments(const MHatch& group) { return group.count - group.count % 4; }

bool InInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// A group of `tag` with a block for `capacity` values and count 0 → null when memory ran out.
MHatch* NewGroup(uint16_t tag, int64_t capacity) {
  if (capacity > INT32_MAX) return nullptr;
  MHatch* group = new (std::nothrow) MHatch;
  if (group == nullptr) return nullptr;
  group->kind = int16_t(tag);
  if (capacity > 0) {
    group->values = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * size_t(capacity)));
    if (group->values == nullptr) {
      delete group;
      return nullptr;
    }
  }
  return group;
}

void Put(MHatch& group, const Point2i& a, const Point2i& b) {
  int32_t* v = group.values + group.count;
  v[0] = a.x, v[1] = a.y, v[2] = b.x, v[3] = b.y;
  group.count += 4;
}

double Distance2(const Point2i& a, const Point2i& b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
  return dx * dx + dy * dy;
}

bool Parallel(const Point2i& p1, const Point2i& p2, const Point2i& l0, const Point2i& l1) {
  return (int64_t(p2.x) - p1.x) * (int64_t(l1.y) - l0.y) ==
         (int64_t(p2.y) - p1.y) * (int64_t(l1.x) - l0.x);
}

// Whether the crossing `cut` of the segment p1–p2 with the line l0–l1 is one: the lines are not
// parallel and it lies in the segment's box.
bool CrossesWithin(const Point2i& p1, const Point2i& p2, const Point2i& l0, const Point2i& l1,
                   const Point2i& cut) {
  return !Parallel(p1, p2, l0, l1) && cut.x >= IntMin(p1.x, p2.x) && cut.x <= IntMax(p1.x, p2.x) &&
         cut.y >= IntMin(p1.y, p2.y) && cut.y <= IntMax(p1.y, p2.y);
}

template <class Fn>
void ForEachPoint(MHatch* first, Fn fn) {
  for (MHatch* g = first; g != nullptr; g = g->next) {
    for (int32_t i = 0; i + 1 < g->count; i += 2) fn(g->values[i], g->values[i + 1]);
  }
}

}  // namespace

MSegmentList::~MSegmentList() { DeleteChain(first_); }

MSegmentList::MSegmentList(MSegmentList&& other) noexcept { *this = std::move(other); }

MSegmentList& MSegmentList::operator=(MSegmentList&& other) noexcept {
  if (this == &other) return *this;
  DeleteChain(first_);
  word_ = other.word_;
  SetBox(other.GetBox());
  first_ = other.first_;
  other.first_ = nullptr;
  other.word_ = 0;
  other.SetBox(kEmptyBox);
  return *this;
}

void MSegmentList::SetBox(const Box& box) {
  minX_ = box.minX;
  minY_ = box.minY;
  maxX_ = box.maxX;
  maxY_ = box.maxY;
}

MSegmentList::Rect MSegmentList::Normalised(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return {IntMin(x0, x1), IntMin(y0, y1), IntMax(x0, x1), IntMax(y0, y1)};
}

void MSegmentList::RemoveDegenerate() {
  for (MHatch* g = first_; g != nullptr; g = g->next) g->RemoveZeroLength();
}

bool MSegmentList::InitFrom(const MSegmentList& source) {
  MHatch* copies = nullptr;
  for (const MHatch* g = source.first_; g != nullptr; g = g->next) {
    MHatch* copy = new (std::nothrow) MHatch;
    if (copy == nullptr || !copy->SetValues(g->values, g->count)) {
      delete copy;
      DeleteChain(copies);
      return false;
    }
    copy->kind = g->kind;
    copy->next = copies;
    copies = copy;
  }
  const uint32_t word = source.word_;
  const Box box = source.GetBox();
  DeleteChain(first_);
  first_ = copies;
  word_ = word;
  SetBox(box);
  return true;
}

void MSegmentList::Clear() {
  DeleteChain(first_);
  first_ = nullptr;
  word_ = 0;
}

bool MSegmentList::AddGroup(const int32_t* data, int32_t count, uint16_t tag) {
  if (count < 4) return true;
  MHatch* group = new (std::nothrow) MHatch;
  if (group == nullptr || !group->SetValues(data, count - count % 4)) {
    delete group;
    return false;
  }
  group->kind = int16_t(tag);
  AppendChain(first_, group);
  RemoveDegenerate();
  return true;
}

void MSegmentList::Append(MSegmentList& other) {
  if (&other == this) return;
  AppendChain(first_, other.first_);
  other.first_ = nullptr;
  minX_ = IntMin(minX_, other.minX_);
  minY_ = IntMin(minY_, other.minY_);
  maxX_ = IntMax(maxX_, other.maxX_);
  maxY_ = IntMax(maxY_, other.maxY_);
}

// --- Cutting --------------------------------------------------------------------------------

namespace {

struct Sides {
  int32_t minX, minY, maxX, maxY;
};

// Whether the segment (two different end points) reaches into the rectangle.
bool ReachesInto(const int32_t* s, const Sides& r) {
  if (!(IntMin(s[0], s[2]) < r.maxX && IntMax(s[0], s[2]) > r.minX)) return false;
  if (!(IntMin(s[1], s[3]) < r.maxY && IntMax(s[1], s[3]) > r.minY)) return false;
  float slope, intercept, angle;
  uint8_t steep;
  LineThroughPoints(s[0], s[1], s[2], s[3], slope, intercept, angle, steep);
  const int32_t corners[4][2] = {
      {r.minX, r.minY}, {r.maxX, r.minY}, {r.maxX, r.maxY}, {r.minX, r.maxY}};
  int sum = 0;
  for (const auto& c : corners)
    sum += SideOfLine(slope, intercept, angle, steep, c[0], c[1]) < 0 ? -1 : 1;
  return sum > -4 && sum < 4;
}

// Where the line p1–p2 leaves the rectangle toward the end point `end` outside it: the crossing
// with the first side beyond which `end` lies that falls within that side's corners → false
// when there is none.
bool ExitToward(const Point2i& p1, const Point2i& p2, const Point2i& end, const Sides& r,
                Point2i& out) {
  struct Side {
    bool beyond;
    Point2i a, b;
    bool vertical;
  };
  const Side sides[4] = {
      {end.x < r.minX, {r.minX, r.minY}, {r.minX, r.maxY}, true},
      {end.x > r.maxX, {r.maxX, r.minY}, {r.maxX, r.maxY}, true},
      {end.y < r.minY, {r.minX, r.minY}, {r.maxX, r.minY}, false},
      {end.y > r.maxY, {r.minX, r.maxY}, {r.maxX, r.maxY}, false},
  };
  for (const Side& side : sides) {
    if (!side.beyond) continue;
    Point2i x;
    IntersectLinesInt(x, p1, p2, side.a, side.b);
    const bool within =
        side.vertical ? x.y >= r.minY && x.y <= r.maxY : x.x >= r.minX && x.x <= r.maxX;
    if (within) {
      out = x;
      return true;
    }
  }
  return false;
}

}  // namespace

template <class Keep>
void MSegmentList::KeepWhere(Keep keep) {
  RemoveDegenerate();
  for (MHatch* g = first_; g != nullptr; g = g->next) {
    int32_t kept = 0;
    for (int32_t i = 0; i < g->count; i += 4) {
      const int32_t* s = g->values + i;
      if (!keep(s)) continue;
      std::memmove(g->values + kept, s, 4 * sizeof(int32_t));
      kept += 4;
    }
    if (kept != g->count) g->Shrink(kept);
  }
}

void MSegmentList::RemoveInside(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const Rect r = Normalised(x0, y0, x1, y1);
  auto inside = [&](int32_t x, int32_t y) {
    return x >= r.minX && x <= r.maxX && y >= r.minY && y <= r.maxY;
  };
  KeepWhere([&](const int32_t* s) { return !(inside(s[0], s[1]) && inside(s[2], s[3])); });
}

void MSegmentList::RemoveTouching(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const Rect r = Normalised(x0, y0, x1, y1);
  const Sides sides = {r.minX, r.minY, r.maxX, r.maxY};
  KeepWhere([&](const int32_t* s) { return !ReachesInto(s, sides); });
}

bool MSegmentList::CutOut(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const Rect r = Normalised(x0, y0, x1, y1);
  const Sides sides = {r.minX, r.minY, r.maxX, r.maxY};
  // Each segment leaves at most two pieces: a block of twice its values per group, had first.
  MHatch* pieces = nullptr;
  MHatch** tail = &pieces;
  for (const MHatch* g = first_; g != nullptr; g = g->next) {
    *tail = NewGroup(uint16_t(g->kind), 2 * int64_t(WholeSegments(*g)));
    if (*tail == nullptr) {
      DeleteChain(pieces);
      return false;
    }
    tail = &(*tail)->next;
  }
  RemoveDegenerate();
  MHatch* out = pieces;
  for (MHatch* g = first_; g != nullptr; g = g->next, out = out->next) {
    for (int32_t i = 0; i < g->count; i += 4) {
      const int32_t* s = g->values + i;
      const Point2i p1(s[0], s[1]), p2(s[2], s[3]);
      if (!ReachesInto(s, sides)) {
        Put(*out, p1, p2);
        continue;
      }
      Point2i exit;
      if (ExitToward(p1, p2, p1, sides, exit)) Put(*out, p1, exit);
      if (ExitToward(p1, p2, p2, sides, exit)) Put(*out, exit, p2);
    }
    std::swap(g->values, out->values);
    std::swap(g->count, out->count);
    g->Shrink(g->count);
  }
  DeleteChain(pieces);
  return true;
}

// --- Splitting ------------------------------------------------------------------------------

bool MSegmentList::Split(int32_t x0, int32_t y0, int32_t x1, int32_t y1, MSegmentList& first,
                         MSegmentList& second) const {
  if ((x0 == x1 && y0 == y1) || &first == &second) return false;
  const double dx = double(x1) - x0;
  const double dy = double(y1) - y0;
  const double degrees = dx == 0.0 ? (dy > 0.0 ? 90.0 : -90.0) : std::atan(dy / dx) / kRadians;
  const double turn = (90.0 - degrees) * kRadians;
  const double c = std::cos(turn);
  const double s = std::sin(turn);
  const int32_t cx = RoundDoubleToInt((double(x0) + x1) / 2.0);
  const int32_t cy = RoundDoubleToInt((double(y0) + y1) / 2.0);
  // The turned x rounded halves away from zero, compared in double so that no point beyond the
  // int32 range changes sides.
  auto onFirst = [&](int32_t x, int32_t y) {
    return std::round((double(x) - cx) * c - (double(y) - cy) * s + cx) >= double(cx);
  };
  const Point2i l0(x0, y0), l1(x1, y1);

  MSegmentList a, b;
  a.word_ = b.word_ = word_;
  a.SetBox(GetBox());
  b.SetBox(GetBox());
  MHatch** tailA = &a.first_;
  MHatch** tailB = &b.first_;
  for (const MHatch* g = first_; g != nullptr; g = g->next) {
    const int32_t whole = WholeSegments(*g);
    *tailA = NewGroup(uint16_t(g->kind), whole);
    if (*tailA == nullptr) return false;
    *tailB = NewGroup(uint16_t(g->kind), whole);
    if (*tailB == nullptr) return false;
    MHatch& toA = **tailA;
    MHatch& toB = **tailB;
    tailA = &toA.next;
    tailB = &toB.next;
    for (int32_t i = 0; i < whole; i += 4) {
      const int32_t* v = g->values + i;
      const Point2i p1(v[0], v[1]), p2(v[2], v[3]);
      const bool first1 = onFirst(p1.x, p1.y);
      const bool first2 = onFirst(p2.x, p2.y);
      if (first1 == first2) {
        Put(first1 ? toA : toB, p1, p2);
        continue;
      }
      Point2i cut;
      IntersectLinesInt(cut, p1, p2, l0, l1);
      if (!CrossesWithin(p1, p2, l0, l1, cut)) {
        // Rounding parted ends that lie on one side: the segment goes whole to the side of the
        // end farther from where the lines cross.
        const bool byFirstEnd =
            Distance2(p1, cut) >= Distance2(p2, cut) || Parallel(p1, p2, l0, l1);
        Put((byFirstEnd ? first1 : first2) ? toA : toB, p1, p2);
        continue;
      }
      Put(first1 ? toA : toB, p1, cut);
      Put(first1 ? toB : toA, cut, p2);
    }
    toA.Shrink(toA.count);
    toB.Shrink(toB.count);
  }
  first = std::move(a);
  second = std::move(b);
  return true;
}

// --- Transforms -----------------------------------------------------------------------------

bool MSegmentList::Translate(int32_t dx, int32_t dy) {
  bool fits = BoxIsEmpty() || (InInt32(int64_t(minX_) + dx) && InInt32(int64_t(maxX_) + dx) &&
                               InInt32(int64_t(minY_) + dy) && InInt32(int64_t(maxY_) + dy));
  ForEachPoint(first_, [&](int32_t x, int32_t y) {
    fits = fits && InInt32(int64_t(x) + dx) && InInt32(int64_t(y) + dy);
  });
  if (!fits) return false;
  ForEachPoint(first_, [&](int32_t& x, int32_t& y) {
    x += dx;
    y += dy;
  });
  if (!BoxIsEmpty()) {
    minX_ += dx, maxX_ += dx;
    minY_ += dy, maxY_ += dy;
  }
  return true;
}

bool MSegmentList::MirrorY(int32_t y0) {
  const int64_t twice = 2 * int64_t(y0);
  bool fits = BoxIsEmpty() || (InInt32(twice - minY_) && InInt32(twice - maxY_));
  ForEachPoint(first_, [&](int32_t, int32_t y) { fits = fits && InInt32(twice - y); });
  if (!fits) return false;
  ForEachPoint(first_, [&](int32_t, int32_t& y) { y = int32_t(twice - y); });
  if (!BoxIsEmpty()) {
    const int32_t a = int32_t(twice - minY_), b = int32_t(twice - maxY_);
    minY_ = IntMin(a, b);
    maxY_ = IntMax(a, b);
  }
  return true;
}

void MSegmentList::Scale(int32_t cx, int32_t cy, float sx, float sy) {
  auto map = [](int32_t v, int32_t centre, float factor) {
    return TruncateToInt(double(centre) + std::trunc((double(v) - centre) * double(factor)));
  };
  ForEachPoint(first_, [&](int32_t& x, int32_t& y) {
    x = map(x, cx, sx);
    y = map(y, cy, sy);
  });
  if (BoxIsEmpty()) return;
  const int32_t ax = map(minX_, cx, sx), bx = map(maxX_, cx, sx);
  const int32_t ay = map(minY_, cy, sy), by = map(maxY_, cy, sy);
  SetBox({IntMin(ax, bx), IntMin(ay, by), IntMax(ax, bx), IntMax(ay, by)});
}

void MSegmentList::Rotate(int32_t cx, int32_t cy, double degrees) {
  if (degrees == 0.0) return;
  const double c = std::cos(degrees * kRadians);
  const double s = std::sin(degrees * kRadians);
  ForEachPoint(first_, [&](int32_t& x, int32_t& y) {
    const double ux = double(x) - cx, uy = double(y) - cy;
    x = RoundDoubleToInt(ux * c - uy * s + cx);
    y = RoundDoubleToInt(uy * c + ux * s + cy);
  });
  RecomputeBox();
}

void MSegmentList::RecomputeBox() {
  Box box = kEmptyBox;
  ForEachPoint(first_, [&](int32_t x, int32_t y) {
    box.minX = IntMin(box.minX, x);
    box.minY = IntMin(box.minY, y);
    box.maxX = IntMax(box.maxX, x);
    box.maxY = IntMax(box.maxY, y);
  });
  SetBox(box);
}

// --- Circles and tags -----------------------------------------------------------------------

bool MSegmentList::AddCircle(int32_t radius, int32_t cx, int32_t cy, float step, uint16_t tag) {
  int32_t n = 0;
  int32_t* points = CirclePoints(radius, cx, cy, step, n);
  if (points == nullptr) return n == 0;
  MHatch* group = NewGroup(tag, 4 * int64_t(n));
  if (group == nullptr) {
    std::free(points);
    return false;
  }
  for (int32_t k = 0; k < n; ++k) {
    const int32_t next = k + 1 < n ? k + 1 : 0;
    Put(*group, Point2i(points[2 * k], points[2 * k + 1]),
        Point2i(points[2 * next], points[2 * next + 1]));
  }
  std::free(points);
  AppendChain(first_, group);
  return true;
}

void MSegmentList::SortByTag() {
  // The groups of each bit in list order; the others are freed.
  MHatch* heads[16] = {};
  MHatch** tails[16];
  for (int bit = 0; bit < 16; ++bit) tails[bit] = &heads[bit];
  MHatch* g = first_;
  while (g != nullptr) {
    MHatch* next = g->next;
    g->next = nullptr;
    const uint16_t tag = uint16_t(g->kind);
    if (tag != 0 && (tag & (tag - 1)) == 0) {
      const int bit = std::countr_zero(tag);
      *tails[bit] = g;
      tails[bit] = &g->next;
    } else {
      delete g;
    }
    g = next;
  }
  // Gathered from 0x8000 down to 0x1 and each pushed in front: 0x1 ends first.
  first_ = nullptr;
  for (int bit = 15; bit >= 0; --bit) {
    for (MHatch* h = heads[bit]; h != nullptr;) {
      MHatch* next = h->next;
      h->next = first_;
      first_ = h;
      h = next;
    }
  }
}
