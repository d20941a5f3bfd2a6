/*
 * Fills, edits and measures one polyline whose points, closed flag, height and box have to agree
 * with each other. Attach and ExtractRange take a new point array and derive the box from it,
 * while Assign copies another block's finished state. Rotate, Close and Open keep the flag true to
 * the repeated first point by rewriting, adding or dropping that repeat. Append recomputes the
 * box, but PlacePoints leaves box and flag alone, so a caller needs UpdateBox after it for a
 * matching box. The centroids and exports count through GetDistinctCount and so leave the closing
 * point out.
 */
#include "surface/polylines/MPointBlock.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

void MPointBlock::Attach(Point2i* memory, uint32_t n, int32_t height) {
  assert(memory != nullptr && n >= 1);
  points.Free();
  points.Attach(memory, n, true);
  const Point2i& first = memory[0];
  const Point2i& last = memory[n - 1];
  // A single point equals itself, so n = 1 gives a closed block without distinct points.
  closed = first.x == last.x && first.y == last.y ? 1 : 0;
  z = height;
  UpdateBox();
}

bool MPointBlock::Assign(const MPointBlock& other) {
  // Freeing the points below would destroy the source if both were the same block.
  if (&other == this) return true;
  z = other.z;
  closed = other.closed;
  minX = other.minX;
  maxX = other.maxX;
  minY = other.minY;
  maxY = other.maxY;
  const uint32_t n = other.points.GetCount();
  points.Free();
  if (n == 0) return true;
  if (!points.Alloc(n)) return false;
  std::memcpy(points.GetData(), other.points.GetData(), size_t(n) * sizeof(Point2i));
  return true;
}

void MPointBlock::ResetBox() {
  minX = minY = kEmptyMin;
  maxX = maxY = kEmptyMax;
}

void MPointBlock::UpdateBox() {
  ResetBox();
  const Point2i* p = points.GetData();
  for (uint32_t i = 0; i < points.GetCount(); ++i) {
    // Both limits are tested for each point, without else, because the first point has to replace
    // the empty minimum and the empty maximum alike.
    if (p[i].x < minX) minX = p[i].x;
    if (p[i].x > maxX) maxX = p[i].x;
    if (p[i].y < minY) minY = p[i].y;
    if (p[i].y > maxY) maxY = p[i].y;
  }
}

void MPointBlock::WidenBox(int32_t& boxMinX, int32_t& boxMaxX, int32_t& boxMinY,
                           int32_t& boxMaxY) const {
  if (minX < boxMinX) boxMinX = minX;
  if (maxX > boxMaxX) boxMaxX = maxX;
  if (minY < boxMinY) boxMinY = minY;
  if (maxY > boxMaxY) boxMaxY = maxY;
}

// --- Editing ----------------------------------------------------------------------------------

uint32_t MPointBlock::GetDistinctCount() const {
  const uint32_t n = points.GetCount();
  return closed && n > 0 ? n - 1 : n;
}

bool MPointBlock::Rotate(int32_t k) {
  const uint32_t m = GetDistinctCount();
  if (m == 0) return false;
  // C++ remainders take the sign of the dividend, so m is added before the second modulo. With m =
  // 4, k = -1 gives -1, then 3, and k = 6 gives 2, then 6, then 2.
  const int64_t reduced = ((int64_t(k) % m) + m) % m;
  if (reduced == 0) return true;
  Point2i* p = points.GetData();
  // The shorter of the two parts goes through a scratch buffer.
  const uint32_t head = uint32_t(reduced);
  const uint32_t tail = m - head;
  MBuffer<Point2i> scratch;
  if (!scratch.Alloc(head < tail ? head : tail)) return false;
  Point2i* s = scratch.GetData();
  // With distinct points A B C D and a turn of 3, head is 3 and tail 1: D is saved, A B C move up
  // one place and D goes in front. The middle copy can overlap itself, hence memmove.
  if (head <= tail) {
    std::memcpy(s, p, head * sizeof(Point2i));
    std::memmove(p, p + head, tail * sizeof(Point2i));
    std::memcpy(p + tail, s, head * sizeof(Point2i));
  } else {
    std::memcpy(s, p + head, tail * sizeof(Point2i));
    std::memmove(p + tail, p, head * sizeof(Point2i));
    std::memcpy(p, s, tail * sizeof(Point2i));
  }
  // The repeat still holds the old first point after the turn.
  if (closed) p[points.GetCount() - 1] = p[0];
  return true;
}

bool MPointBlock::ExtractRange(const MPointBlock& source, int32_t from, int32_t to) {
  const uint32_t n = source.points.GetCount();
  if (n < 2) return false;
  const int64_t span = int64_t(n) - 1;
  // With n = 5 the span is 4, so -1 becomes 3 and 4 becomes 0: the last index counts as the first.
  const uint32_t a = uint32_t(((from % span) + span) % span);
  const uint32_t b = uint32_t(((to % span) + span) % span);
  const bool sourceClosed = source.closed != 0;
  const int32_t height = source.z;
  if (!sourceClosed && a > b) {
    closed = 0;
    z = height;
    return false;
  }
  // Five stored points with a = 3 and b = 1 give 2 + 2 = 4 points: 3, 4, 0 and 1. Points 4 and 0
  // are the same place on a closed polyline.
  const uint32_t count = a <= b ? b - a + 1 : (n - a) + (b + 1);
  // The source may be this block: its points are dropped only after the copy.
  auto* memory = static_cast<Point2i*>(std::malloc(count * sizeof(Point2i)));
  if (memory == nullptr) return false;
  const Point2i* p = source.points.GetData();
  if (a <= b) {
    std::memcpy(memory, p + a, count * sizeof(Point2i));
  } else {
    std::memcpy(memory, p + a, (n - a) * sizeof(Point2i));
    std::memcpy(memory + (n - a), p, (b + 1) * sizeof(Point2i));
  }
  points.Free();
  points.Attach(memory, count, true);
  closed = 0;
  z = height;
  UpdateBox();
  return true;
}

bool MPointBlock::Close() {
  if (closed) return true;
  const uint32_t n = points.GetCount();
  if (n == 0 || !points.Resize(n + 1)) return false;
  // The data pointer is fetched after Resize, which may move the array. The new point repeats an
  // existing one, so the box needs no update.
  points.GetData()[n] = points.GetData()[0];
  closed = 1;
  return true;
}

bool MPointBlock::Open() {
  if (!closed) return true;
  const uint32_t n = points.GetCount();
  if (n == 0 || !points.Resize(n - 1)) return false;
  closed = 0;
  return true;
}

bool MPointBlock::Append(const MPointBlock& other) {
  if (closed || other.closed) return false;
  const uint32_t n = points.GetCount();
  const uint32_t added = other.points.GetCount();
  if (added == 0) return true;
  if (added > UINT32_MAX - n || !points.Resize(n + added)) return false;
  // Appending a block to itself copies its old points, which the resize kept in front.
  const Point2i* from = &other == this ? points.GetData() : other.points.GetData();
  std::memcpy(points.GetData() + n, from, added * sizeof(Point2i));
  UpdateBox();
  return true;
}

bool MPointBlock::PlacePoints(const Point2i* source, uint32_t count, uint32_t index) {
  if (count == 0) return true;
  if (source == nullptr || count > UINT32_MAX - index) return false;
  const uint32_t needed = index + count;
  // Points of this block itself are copied before the block is resized.
  MBuffer<Point2i> copy;
  if (!copy.Alloc(count)) return false;
  std::memcpy(copy.GetData(), source, count * sizeof(Point2i));
  if (points.GetCount() < needed && !points.Resize(needed)) return false;
  std::memcpy(points.GetData() + index, copy.GetData(), count * sizeof(Point2i));
  return true;
}

bool MPointBlock::PlacePoints(const MPointBlock& other, uint32_t index) {
  return PlacePoints(other.points.GetData(), other.points.GetCount(), index);
}

// --- Point queries ----------------------------------------------------------------------------

namespace {

constexpr double kMillimetresPerUnit = 0.0001;

template <class F>
void WriteTriples(const MPointBlock& block, F* out) {
  const Point2i* p = block.GetPoints();
  const double z = double(block.z) * kMillimetresPerUnit;
  for (uint32_t i = 0; i < block.GetDistinctCount(); ++i) {
    out[3 * i] = F(double(p[i].x) * kMillimetresPerUnit);
    out[3 * i + 1] = F(double(p[i].y) * kMillimetresPerUnit);
    out[3 * i + 2] = F(z);
  }
}

template <class F>
bool Centroid(const MPointBlock& block, F& x, F& y, F& z) {
  const uint32_t m = block.GetDistinctCount();
  if (m == 0) return false;
  const Point2i* p = block.GetPoints();
  // Fewer than 2^32 points of at most 2^31 in size keep the sums below 2^63. Points at x = 10000
  // and 30000 sum to 40000, which gives 4 mm / 2 = 2 mm.
  int64_t sumX = 0, sumY = 0;
  for (uint32_t i = 0; i < m; ++i) {
    sumX += p[i].x;
    sumY += p[i].y;
  }
  x = F(double(sumX) * kMillimetresPerUnit / m);
  y = F(double(sumY) * kMillimetresPerUnit / m);
  z = F(double(block.z) * kMillimetresPerUnit);
  return true;
}

}  // namespace

void MPointBlock::ToDoublePoints(double* out) const { WriteTriples(*this, out); }

void MPointBlock::ToFloatPoints(float* out) const { WriteTriples(*this, out); }

bool MPointBlock::CentroidDouble(double& x, double& y, double& outZ) const {
  return Centroid(*this, x, y, outZ);
}

bool MPointBlock::CentroidFloat(float& x, float& y, float& outZ) const {
  return Centroid(*this, x, y, outZ);
}

bool MPointBlock::HitsRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
  // An empty block fails here, as its maxX is the lowest value. A polyline that crosses the
  // rectangle with no stored point in it may pass this test but still gives false below.
  if (!(x0 < maxX && x1 > minX && y0 < maxY && y1 > minY)) return false;
  const Point2i* p = points.GetData();
  for (uint32_t i = 0; i < points.GetCount(); ++i)
    if (x0 <= p[i].x && p[i].x <= x1 && y0 <= p[i].y && p[i].y <= y1) return true;
  return false;
}
