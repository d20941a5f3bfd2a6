#include "slices/LayerTransforms.h"

#include <cmath>

#include "foundation/NumericHelpers.h"

namespace {

constexpr double kPi = 3.14159265359;

// Calls fn(values, n) for the value array of every node: pairs (x, y), n values.
template <class Fn>
void ForEachArray(MPolylineList& list, Fn fn) {
  for (MPolyline* p = list.head; p != nullptr; p = p->next) fn(p->points, 2 * p->count);
}
template <class Fn>
void ForEachArray(MHatchList& list, Fn fn) {
  for (MHatch* h = list.head; h != nullptr; h = h->next) fn(h->values, h->count & ~1);
}

bool InInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

template <class List>
bool TranslateList(List& list, int32_t dx, int32_t dy) {
  if (list.count == 0) return true;
  bool fits = InInt32(int64_t(list.box.minX) + dx) && InInt32(int64_t(list.box.maxX) + dx) &&
              InInt32(int64_t(list.box.minY) + dy) && InInt32(int64_t(list.box.maxY) + dy);
  ForEachArray(list, [&](const int32_t* v, int32_t n) {
    for (int32_t i = 0; i + 1 < n && fits; i += 2) {
      fits = InInt32(int64_t(v[i]) + dx) && InInt32(int64_t(v[i + 1]) + dy);
    }
  });
  if (!fits) return false;
  ForEachArray(list, [&](int32_t* v, int32_t n) {
    for (int32_t i = 0; i + 1 < n; i += 2) {
      v[i] += dx;
      v[i + 1] += dy;
    }
  });
  list.box.minX += dx;
  list.box.maxX += dx;
  list.box.minY += dy;
  list.box.maxY += dy;
  return true;
}

template <class List, class Convert>
void RotateList(List& list, double angle, int32_t cx, int32_t cy, Convert convert) {
  const double a = angle * kPi * 0.005555555555555556;
  const float c = static_cast<float>(std::cos(a));
  const float s = static_cast<float>(std::sin(a));
  const float fx = static_cast<float>(cx);
  const float fy = static_cast<float>(cy);
  ForEachArray(list, [&](int32_t* v, int32_t n) {
    for (int32_t i = 0; i + 1 < n; i += 2) {
      const float x = static_cast<float>(v[i]) - fx;
      const float y = static_cast<float>(v[i + 1]) - fy;
      v[i] = convert(c * x - s * y + fx);
      v[i + 1] = convert(s * x + c * y + fy);
    }
  });
}

template <class List>
void ScaleList(List& list, float sx, float sy, int32_t cx, int32_t cy) {
  if (list.count == 0) return;
  const double offsetX = (1.0 - double(sx)) * cx;
  const float offsetY = static_cast<float>((1.0 - double(sy)) * cy);
  auto mapX = [&](int32_t x) { return TruncateToInt(double(x) * sx + offsetX); };
  auto mapY = [&](int32_t y) { return TruncateToInt(double(y) * sy + double(offsetY)); };
  ForEachArray(list, [&](int32_t* v, int32_t n) {
    for (int32_t i = 0; i + 1 < n; i += 2) {
      v[i] = mapX(v[i]);
      v[i + 1] = mapY(v[i + 1]);
    }
  });
  list.box.minX = mapX(list.box.minX);
  list.box.maxX = mapX(list.box.maxX);
  list.box.minY = mapY(list.box.minY);
  list.box.maxY = mapY(list.box.maxY);
}

// Mirrors coordinate `axis` (0 x, 1 y) of every point and of the box about c.
template <class List>
bool MirrorList(List& list, int axis, int32_t c) {
  if (list.count == 0) return true;
  const int64_t twice = 2 * int64_t(c);
  int32_t& boxMin = axis == 0 ? list.box.minX : list.box.minY;
  int32_t& boxMax = axis == 0 ? list.box.maxX : list.box.maxY;
  bool fits = InInt32(twice - boxMin) && InInt32(twice - boxMax);
  ForEachArray(list, [&](const int32_t* v, int32_t n) {
    for (int32_t i = axis; i < n && fits; i += 2) fits = InInt32(twice - v[i]);
  });
  if (!fits) return false;
  ForEachArray(list, [&](int32_t* v, int32_t n) {
    for (int32_t i = axis; i < n; i += 2) v[i] = static_cast<int32_t>(twice - v[i]);
  });
  boxMin = static_cast<int32_t>(twice - boxMin);
  boxMax = static_cast<int32_t>(twice - boxMax);
  SwapInt(boxMin, boxMax);
  return true;
}

void UniteListBoxes(MSliceLayer& layer) {
  const MSliceBox& a = layer.polylines.box;
  const MSliceBox& b = layer.hatches.box;
  layer.box.minX = IntMin(a.minX, b.minX);
  layer.box.minY = IntMin(a.minY, b.minY);
  layer.box.maxX = IntMax(a.maxX, b.maxX);
  layer.box.maxY = IntMax(a.maxY, b.maxY);
}

}  // namespace

bool Translate(MPolylineList& list, int32_t dx, int32_t dy) { return TranslateList(list, dx, dy); }
bool Translate(MHatchList& list, int32_t dx, int32_t dy) { return TranslateList(list, dx, dy); }

bool Translate(MSliceLayer& layer, int32_t dx, int32_t dy) {
  // Both lists are checked before either moves.
  MPolylineList& p = layer.polylines;
  MHatchList& h = layer.hatches;
  auto boxFits = [&](const MSliceBox& b) {
    return InInt32(int64_t(b.minX) + dx) && InInt32(int64_t(b.maxX) + dx) &&
           InInt32(int64_t(b.minY) + dy) && InInt32(int64_t(b.maxY) + dy);
  };
  const bool checkP = p.count != 0;
  const bool checkH = h.count != 0;
  if ((checkP && !boxFits(p.box)) || (checkH && !boxFits(h.box))) return false;
  if (!TranslateList(p, dx, dy)) return false;
  if (!TranslateList(h, dx, dy)) {
    TranslateList(p, -dx, -dy);
    return false;
  }
  UniteListBoxes(layer);
  return true;
}

void Rotate(MPolylineList& list, double angle, int32_t cx, int32_t cy) {
  if (angle == 0.0) return;
  RotateList(list, angle, cx, cy, [](float v) { return RoundToInt(v); });
  list.UpdateBox();
}

void Rotate(MHatchList& list, double angle, int32_t cx, int32_t cy) {
  if (angle == 0.0) return;
  RotateList(list, angle, cx, cy, [](float v) { return TruncateToInt(v); });
  list.UpdateBox();
}

void Rotate(MSliceLayer& layer, double angle, int32_t cx, int32_t cy) {
  Rotate(layer.polylines, angle, cx, cy);
  Rotate(layer.hatches, angle, cx, cy);
  UniteListBoxes(layer);
}

void Scale(MPolylineList& list, float sx, float sy, int32_t cx, int32_t cy) {
  ScaleList(list, sx, sy, cx, cy);
}
void Scale(MHatchList& list, float sx, float sy, int32_t cx, int32_t cy) {
  ScaleList(list, sx, sy, cx, cy);
}

void Scale(MSliceLayer& layer, float sx, float sy, int32_t cx, int32_t cy) {
  Scale(layer.polylines, sx, sy, cx, cy);
  Scale(layer.hatches, sx, sy, cx, cy);
  UniteListBoxes(layer);
}

bool MirrorY(MPolylineList& list, int32_t c) { return MirrorList(list, 1, c); }
bool MirrorY(MHatchList& list, int32_t c) { return MirrorList(list, 1, c); }
bool MirrorX(MPolylineList& list, int32_t c) { return MirrorList(list, 0, c); }

bool MirrorY(MSliceLayer& layer, const Point2i& point) {
  if (!MirrorList(layer.polylines, 1, point.y)) return false;
  if (!MirrorList(layer.hatches, 1, point.y)) {
    MirrorList(layer.polylines, 1, point.y);
    return false;
  }
  UniteListBoxes(layer);
  return true;
}

void RemoveZeroLength(MHatchList& list) {
  for (MHatch* h = list.head; h != nullptr; h = h->next) h->RemoveZeroLength();
  list.UpdateBox();
}
