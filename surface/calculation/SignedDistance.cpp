/*
 * Turns region boundaries into signed distance images and combines or converts such images pixel
 * by pixel. The band and level functions let the boundary tracing seed dist, propagate that seed
 * once with positive and once with negative steps, and choose between the two results by testing
 * the source pixel, not the distance. The rebuilding and mask functions run the same chamfer
 * passes from seeds they write themselves. The rest run no propagation and work index by index.
 */
#include "surface/calculation/SignedDistance.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "imaging/MImage.h"
#include "surface/calculation/BoundaryDistances.h"
#include "surface/calculation/ChamferDistance.h"
#include "surface/contours/ContourWalk.h"

namespace {

// CopyForOutside recognises an unseeded pixel by equality with this value, so it must stay the
// value that the boundary seeding leaves in pixels it does not reach.
constexpr int32_t kUnknownInside = 32000;
constexpr int32_t kUnknownOutside = -32000;
constexpr int32_t kEdgeStep = 100;
constexpr int32_t kDiagonalStep = 141;

using contour_walk::LevelNear;

int32_t ToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

template <typename Pixel>
bool HasPixels(const MPlainImage<Pixel>& image) {
  return image.GetPixels() != nullptr && image.GetPixelCount() != 0;
}

// The seed with its unknown pixels moved to the outside's unknown value.
void CopyForOutside(const int32_t* seed, int32_t* negative, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    negative[i] = seed[i] == kUnknownInside ? kUnknownOutside : seed[i];
}

// Propagates both sides of a seeded image and keeps the negative side where outside(i).
template <class Outside>
bool CompleteSignedImage(MImage32* dist, Outside outside) {
  MImage32 negative;
  if (!negative.Allocate(dist->GetRows(), dist->GetColumns())) return false;
  const uint32_t n = dist->GetPixelCount();
  // The copy has to be taken before dist is propagated, because afterwards the unknown pixels can
  // no longer be told from the seeded ones.
  CopyForOutside(dist->GetPixels(), negative.GetPixels(), n);
  ChamferDistance(dist, kEdgeStep, kDiagonalStep);
  ChamferDistance(&negative, -kEdgeStep, -kDiagonalStep);
  int32_t* d = dist->GetPixels();
  const int32_t* neg = negative.GetPixels();
  for (uint32_t i = 0; i < n; ++i)
    if (outside(i)) d[i] = neg[i];
  return true;
}

// out sized and tagged like a, then out[i] = combine(a[i], b[i]).
template <class Combine>
bool CombineDistances(MImage32* out, const MImage32& a, const MImage32& b, Combine combine) {
  if (out == nullptr || !HasPixels(a) || !HasPixels(b) || a.GetRows() != b.GetRows() ||
      a.GetColumns() != b.GetColumns())
    return false;
  // A buffer of the same size is kept, so out may be a or b itself.
  if (!out->Allocate(a.GetRows(), a.GetColumns())) return false;
  const int32_t* pa = a.GetPixels();
  const int32_t* pb = b.GetPixels();
  int32_t* po = out->GetPixels();
  // Both inputs are read at an index before it is written, which lets out share its buffer with
  // one of them.
  for (uint32_t i = 0, n = a.GetPixelCount(); i < n; ++i) po[i] = combine(pa[i], pb[i]);
  out->SetPositionTag(a.GetPositionTag());
  out->SetPixelsValid(true);
  return true;
}

}  // namespace

bool SignedBandDistanceSlice(const MNdArray<uint8_t>& bytes, MNdArray<int32_t>& dist, uint8_t low,
                             uint8_t high) {
  // A reversed band collapses to the single value high here, so 9..5 becomes 5..5, whereas
  // SignedBandDistanceImage swaps the ends and gets 5..9.
  if (low > high) low = high;
  if (!SliceBandBoundaryDistances(bytes, dist, low, high)) return false;
  const uint32_t n = dist.GetElementCount();
  MNdArray<int32_t> negative;
  if (!negative.SetSize(dist.GetSize(0), dist.GetSize(1), 0) || negative.GetData() == nullptr)
    return false;
  CopyForOutside(dist.GetData(), negative.GetData(), n);
  ChamferSlice(dist, kEdgeStep, kDiagonalStep);
  ChamferSlice(negative, -kEdgeStep, -kDiagonalStep);
  const float lowLevel = LevelNear(low, -0.1);
  const float highLevel = LevelNear(high, 0.1);
  const uint8_t* v = bytes.GetData();
  int32_t* d = dist.GetData();
  const int32_t* neg = negative.GetData();
  for (uint32_t i = 0; i < n; ++i) {
    const float value = v[i];
    if (value < lowLevel || value > highLevel) d[i] = neg[i];
  }
  return true;
}

bool SignedLevelDistanceImage(MImage32* dist, const MImage16& image, uint16_t level) {
  if (!TraceImageContour(dist, image, level)) return false;
  const float levelAt = LevelNear(level, -0.1);
  const uint16_t* v = image.GetPixels();
  // The tracing above must come first, since it gives dist the size and seed that are read here.
  // No upper limit is tested, so the brightest pixels count as inside.
  return CompleteSignedImage(dist, [&](uint32_t i) { return float(v[i]) < levelAt; });
}

bool SignedBandDistanceImage(MImage32* dist, const MImage16& image, uint16_t low, uint16_t high) {
  if (low > high) std::swap(low, high);
  if (!TraceImageContours(dist, image, low, high)) return false;
  const float lowLevel = LevelNear(low, -0.1);
  const float highLevel = LevelNear(high, 0.1);
  const uint16_t* v = image.GetPixels();
  return CompleteSignedImage(dist, [&](uint32_t i) {
    const float value = v[i];
    return value < lowLevel || value > highLevel;
  });
}

bool RebuildOutsideDistances(MImage32* dist) {
  if (dist == nullptr || !HasPixels(*dist)) return false;
  MImage32 negative;
  if (!negative.Allocate(dist->GetRows(), dist->GetColumns())) return false;
  int32_t* d = dist->GetPixels();
  int32_t* neg = negative.GetPixels();
  const uint32_t n = dist->GetPixelCount();
  // Old negative values are dropped, so they cannot influence the new ones; zero and positive
  // pixels are the only sources. A direct neighbour of a pixel at 40 is offered 40 - 100 = -60.
  for (uint32_t i = 0; i < n; ++i) neg[i] = d[i] < 0 ? kUnknownOutside : d[i];
  ChamferDistance(&negative, -kEdgeStep, -kDiagonalStep);
  for (uint32_t i = 0; i < n; ++i)
    if (d[i] < 0) d[i] = neg[i];
  return true;
}

bool SignedMaskDistance34(MImage32* dist, const MImage8& mask) {
  if (dist == nullptr || !HasPixels(mask)) return false;
  MImage32 complement;
  if (!complement.Allocate(mask.GetRows(), mask.GetColumns()) ||
      !dist->Allocate(mask.GetRows(), mask.GetColumns()))
    return false;
  dist->SetPositionTag(mask.GetPositionTag());
  const uint8_t* m = mask.GetPixels();
  int32_t* d = dist->GetPixels();
  int32_t* other = complement.GetPixels();
  const uint32_t n = mask.GetPixelCount();
  for (uint32_t i = 0; i < n; ++i) {
    d[i] = m[i] != 0 ? 0 : kUnknownInside;
    other[i] = m[i] != 0 ? kUnknownInside : 0;
  }
  ChamferDistance(dist, 3, 4);
  ChamferDistance(&complement, 3, 4);
  // One of the two distances is 0 at every pixel: two direct steps outside the mask give 6 - 0 =
  // 6, a mask pixel beside the edge 0 - 3 = -3. With this sign, a per-pixel maximum of two results
  // is the intersection of the masks, not their union.
  for (uint32_t i = 0; i < n; ++i) d[i] -= other[i];
  dist->SetPixelsValid(true);
  return true;
}

bool DistanceUnion(MImage32* out, const MImage32& a, const MImage32& b) {
  return CombineDistances(out, a, b, [](int32_t x, int32_t y) { return std::max(x, y); });
}

bool DistanceDifference(MImage32* out, const MImage32& a, const MImage32& b) {
  // A pixel at 300 in a and 200 in b gives min(300, -200) = -200, outside because b covers it. The
  // negation is done in 64 bits since -(-2147483648) does not fit int32.
  return CombineDistances(
      out, a, b, [](int32_t x, int32_t y) { return ToInt32(std::min<int64_t>(x, -int64_t(y))); });
}

bool InitDistanceImage(MImage32* image, uint16_t rows, uint16_t columns, uint32_t position,
                       int32_t value) {
  if (image == nullptr || !image->Allocate(rows, columns)) return false;
  image->SetPositionTag(position);
  std::fill(image->GetPixels(), image->GetPixels() + image->GetPixelCount(), value);
  image->SetPixelsValid(true);
  return true;
}

uint32_t AddToDistanceImage(MImage32* image, int32_t value) {
  if (image == nullptr || !HasPixels(*image)) return 0;
  int32_t* p = image->GetPixels();
  const uint32_t n = image->GetPixelCount();
  for (uint32_t i = 0; i < n; ++i) p[i] = ToInt32(int64_t(p[i]) + value);
  return n;
}

bool DistanceImageTo16(MImage16* out, const MImage32& in) {
  // out must already have its buffer: nothing is allocated here, and its size, position tag and
  // any pixels beyond in's count stay as they are.
  if (out == nullptr || out->GetPixels() == nullptr || !HasPixels(in) ||
      out->GetPixelCount() < in.GetPixelCount())
    return false;
  const int32_t* from = in.GetPixels();
  uint16_t* to = out->GetPixels();
  // Distance 0 lands on 32768 and -100 on 32668. The offset is one more than the 32767 of the
  // interpolated slices, so a level for one form is off by one in the other.
  for (uint32_t i = 0, n = in.GetPixelCount(); i < n; ++i)
    to[i] = static_cast<uint16_t>(std::clamp<int64_t>(int64_t(from[i]) + 32768, 0, 65535));
  return true;
}
