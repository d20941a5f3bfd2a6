#include "slices/LayerShapes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/Geometry2D.h"
#include "foundation/NumericHelpers.h"

namespace {

constexpr double kPi = 3.14159265359;

int32_t* NewPoints(int64_t n) {
  if (n <= 0 || n > INT32_MAX / 2) return nullptr;
  return static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 2 * size_t(n)));
}

}  // namespace

int32_t* CirclePoints(int32_t radius, int32_t cx, int32_t cy, float step, int32_t& n) {
  n = 0;
  if (radius == 0 || !(step > 0.0f && step <= 45.0f)) return nullptr;
  // A tiny step asks for more points than an int32 counts: no block is that large.
  const float wanted = 360.0f / step;
  n = wanted < 2147483648.0f ? static_cast<int32_t>(wanted) : INT32_MAX;
  int32_t* points = NewPoints(n);
  if (points == nullptr) return nullptr;
  float angle = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const double a = double(angle) * kPi / 180.0;
    points[2 * i] = TruncateToInt(std::cos(a) * radius) + cx;
    points[2 * i + 1] = TruncateToInt(std::sin(a) * radius) + cy;
    angle += step;
  }
  points[0] = cx + radius;
  points[1] = cy;
  return points;
}

namespace {

// Replaces the arrays of every polyline with points by the ones `build` makes
// (int32_t* build(const MPolyline&, int32_t& newCount)), all made before any is replaced.
template <class Build>
bool RebuildAll(MPolylineList& list, Build build) {
  const int32_t n = list.count;
  if (n <= 0) return true;
  int32_t** arrays = static_cast<int32_t**>(std::calloc(size_t(n), sizeof(int32_t*)));
  int32_t* counts = static_cast<int32_t*>(std::calloc(size_t(n), sizeof(int32_t)));
  bool ok = arrays != nullptr && counts != nullptr;
  int32_t i = 0;
  for (MPolyline* p = list.head; ok && p != nullptr && i < n; p = p->next, ++i) {
    if (p->count < 1) continue;
    arrays[i] = build(*p, counts[i]);
    ok = arrays[i] != nullptr;
  }
  if (ok) {
    i = 0;
    for (MPolyline* p = list.head; p != nullptr && i < n; p = p->next, ++i) {
      if (arrays[i] == nullptr) continue;
      std::free(p->points);
      p->points = arrays[i];
      p->count = counts[i];
      arrays[i] = nullptr;
    }
  }
  if (arrays != nullptr) {
    for (i = 0; i < n; ++i) std::free(arrays[i]);
  }
  std::free(arrays);
  std::free(counts);
  return ok;
}

}  // namespace

bool AddCircle(MPolylineList& list, int32_t radius, int32_t cx, int32_t cy, float step) {
  int32_t n = 0;
  int32_t* points = CirclePoints(radius, cx, cy, step, n);
  if (points == nullptr) return n == 0;
  MPolyline* node = new (std::nothrow) MPolyline;
  if (node == nullptr) {
    std::free(points);
    return false;
  }
  node->points = points;
  node->count = n;
  node->kind = kPolylineClosed;
  node->typeCode = kTypeCodeCircle;
  MPolyline** at = &list.head;
  while (*at != nullptr) at = &(*at)->next;
  *at = node;
  ++list.count;
  list.UpdateBox();
  return true;
}

bool AddCircle(MHatchList& list, int32_t radius, int32_t cx, int32_t cy, float step, int8_t kind) {
  int32_t n = 0;
  int32_t* points = CirclePoints(radius, cx, cy, step, n);
  if (points == nullptr) return n == 0;
  const bool ok = list.AddPoints(points, n, kind);
  std::free(points);
  return ok;
}

bool HatchToPath(MHatch& hatch, double threshold) {
  const int32_t segments = hatch.count / 4;
  if (segments == 0) return true;
  int32_t* path =
      static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (4 + 8 * size_t(segments - 1))));
  if (path == nullptr) return false;
  const int32_t* v = hatch.values;
  int32_t n = 0;
  auto put = [&](const int32_t* p) {
    path[n++] = p[0];
    path[n++] = p[1];
  };
  put(v);
  for (int32_t s = 1; s < segments; ++s) {
    const int32_t* end = v + 4 * (s - 1) + 2;
    const int32_t* start = v + 4 * s;
    const bool close = DistanceInt2D(end[0], end[1], start[0], start[1]) < threshold;
    put(end);
    if (close) put(end);
    put(start);
    if (close) put(start);
  }
  put(v + 4 * (segments - 1) + 2);
  std::free(hatch.values);
  hatch.values = path;
  hatch.count = n;
  return true;
}

bool CloseAll(MPolylineList& list) {
  return RebuildAll(list, [](const MPolyline& p, int32_t& count) {
    count = p.count + 1;
    int32_t* points = NewPoints(count);
    if (points == nullptr) return points;
    std::memcpy(points, p.points, sizeof(int32_t) * 2 * size_t(p.count));
    points[2 * p.count] = p.points[0];
    points[2 * p.count + 1] = p.points[1];
    return points;
  });
}

bool MidpointSmooth(MPolylineList& list) {
  return RebuildAll(list, [](const MPolyline& p, int32_t& count) {
    count = p.count + 1;
    int32_t* points = NewPoints(count);
    if (points == nullptr) return points;
    points[0] = p.points[0];
    points[1] = p.points[1];
    for (int32_t i = 1; i < p.count; ++i) {
      points[2 * i] = static_cast<int32_t>((int64_t(p.X(i - 1)) + p.X(i)) / 2);
      points[2 * i + 1] = static_cast<int32_t>((int64_t(p.Y(i - 1)) + p.Y(i)) / 2);
    }
    points[2 * p.count] = p.X(p.count - 1);
    points[2 * p.count + 1] = p.Y(p.count - 1);
    return points;
  });
}

bool RefinePolyline(MPolyline& polyline, int32_t factor) {
  const int32_t n = polyline.count;
  if (factor < 2 || n < 2) return true;
  const bool closed = polyline.kind == kPolylineClosed;
  const int64_t segments = closed ? n : n - 1;
  const int64_t total = segments * factor + (closed ? 0 : 1);
  Point2i* source = static_cast<Point2i*>(std::malloc(sizeof(Point2i) * size_t(n)));
  int32_t* points = NewPoints(total);
  if (source == nullptr || points == nullptr) {
    std::free(source);
    std::free(points);
    return false;
  }
  for (int32_t i = 0; i < n; ++i) source[i] = Point2i(polyline.X(i), polyline.Y(i));
  int64_t at = 0;
  for (int64_t i = 0; i < segments; ++i) {
    const int32_t from = static_cast<int32_t>(i);
    const int32_t to = static_cast<int32_t>((i + 1) % n);
    points[2 * at] = source[from].x;
    points[2 * at + 1] = source[from].y;
    ++at;
    for (int32_t k = 1; k < factor; ++k) {
      const double t = double(k) / factor;
      Point2i a, b;
      InterpolateOnArc(a, source, from, t, n);
      InterpolateOnArc(b, source, to, -(1.0 - t), n);
      points[2 * at] = TruncateToInt((1.0 - t) * a.x + t * b.x);
      points[2 * at + 1] = TruncateToInt((1.0 - t) * a.y + t * b.y);
      ++at;
    }
  }
  if (!closed) {
    points[2 * at] = source[n - 1].x;
    points[2 * at + 1] = source[n - 1].y;
  }
  std::free(source);
  std::free(polyline.points);
  polyline.points = points;
  polyline.count = static_cast<int32_t>(total);
  return true;
}

void CollapseTurnedSegments(MPolylineList& offsets, const MPolyline* sources) {
  const MPolyline* p = sources;
  for (MPolyline* q = offsets.head; q != nullptr && p != nullptr; q = q->next, p = p->next) {
    const int32_t n = q->count;
    if (n < 3 || p->count != n) continue;
    auto P = [&](int32_t i) { return Point2i(p->X(i % n), p->Y(i % n)); };
    auto Q = [&](int32_t i) { return Point2i(q->X(i % n), q->Y(i % n)); };
    auto set = [&](int32_t i, const Point2i& v) {
      q->points[2 * (i % n)] = v.x;
      q->points[2 * (i % n) + 1] = v.y;
    };
    for (int32_t i = 1; i <= n; ++i) {
      if (!SegmentsTurn(P(i - 1), P(i), Q(i), Q(i + 1))) continue;
      Point2i x;
      SegmentsIntersectInt(x, Q(i - 1), Q(i), Q(i + 1), Q(i + 2));
      if (x.x != 0 || x.y != 0) {
        set(i, x);
        set(i + 1, x);
      } else {
        set(i + 1, Q(i));
        set(i, Q(i - 1));
      }
    }
  }
}

bool OrientationByExtremes(const MPolyline& polyline) {
  const int32_t n = polyline.count;
  if (n == 0) return true;
  int32_t a = 0, b = 0, c = 0, d = 0;
  for (int32_t i = 1; i < n; ++i) {
    if (polyline.X(i) < polyline.X(a)) a = i;
    if (polyline.X(i) > polyline.X(b)) b = i;
    if (polyline.Y(i) < polyline.Y(c)) c = i;
    if (polyline.Y(i) > polyline.Y(d)) d = i;
  }
  if ((a == d && c == b) || (b == d && c == a)) {
    const int32_t span = ((b - a) % n + n) % n;
    for (int32_t j = 0; j < n; ++j) {
      if (j == a || j == b) continue;
      const int side = SideOfLineInt(polyline.X(a), polyline.Y(a), polyline.X(b), polyline.Y(b),
                                     polyline.X(j), polyline.Y(j));
      if (side == 10) return true;
      if (side != 1 && side != -1) continue;
      const bool onTheWayToB = ((j - a) % n + n) % n < span;
      return (side == 1) == onTheWayToB;
    }
    return true;
  }
  const int o = a <= d ? 1 : 0;
  const int u = o + (d <= b ? 1 : 0);
  if (b > c) return c > a ? false : u > 1;
  return c > a ? u + 1 > 2 : u > 0;
}
