/*
 * Computes slices at heights between given distance slices by blending two or four of them, and
 * shrinks a slice by block maxima. The interpolators follow one course: check sizes, derive
 * weights from the position tags, and only then allocate and fill out. Its own tag is the height
 * wanted, so the caller must set that before the call. The 16-bit results go through
 * OffsetSlicePixel, while InterpolateDistanceImages keeps plain 32-bit values.
 */
#include "surface/calculation/SliceInterpolation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "foundation/MessageBoxes.h"
#include "imaging/MImage.h"

namespace {

constexpr int32_t kSliceOffset = 32767;
constexpr int32_t kOutsideFrame = -32000;

int32_t PositionOf(const MImage& image) { return static_cast<int32_t>(image.GetPositionTag()); }

template <typename Pixel>
bool HasPixels(const MPlainImage<Pixel>& image) {
  return image.GetPixels() != nullptr && image.GetPixelCount() != 0;
}

bool SameSize(const MImage& a, const MImage& b) {
  return a.GetRows() == b.GetRows() && a.GetColumns() == b.GetColumns();
}

uint16_t OffsetSlicePixel(int64_t value) {
  return static_cast<uint16_t>(std::clamp<int64_t>(value + kSliceOffset, 0, 65535));
}

// The int32 quotient of (b * db + a * da) / d, truncated toward zero; the products are formed
// wide so that no pixel value and no position overflows them.
int64_t LinearBlend(int32_t a, int64_t da, int32_t b, int64_t db, int64_t d) {
  const __int128 numerator = __int128(b) * db + __int128(a) * da;
  return static_cast<int64_t>(numerator / d);
}

// Meant for t from 1 to 2, as InnerWeight is for 0 to 1. Halfway between evenly spaced slices the
// outer pair has t = 1.5 and weighs -0.0625 each, the inner pair t = 0.5 and 0.5625 each, which
// add up to 1.
float OuterWeight(float t) { return -0.5f * (t * t * t - 5.0f * t * t + 8.0f * t - 4.0f); }
float InnerWeight(float t) { return 1.0f - 2.5f * t * t + 1.5f * t * t * t; }

}  // namespace

bool InterpolateSliceImages(const MImage32& a, const MImage32& b, MImage16* out) {
  if (out == nullptr || !HasPixels(a) || !HasPixels(b) || !SameSize(a, b)) return false;
  const int64_t z = PositionOf(*out);
  const int64_t za = PositionOf(a);
  const int64_t zb = PositionOf(b);
  int64_t d = za - zb;
  if (d == 0) return false;
  // Either slice may be the higher one, as the signs cancel in the division: za = 10, zb = 20 and
  // z = 12 give da = -8, db = -2 and d = -10, hence 0.8 a + 0.2 b.
  int64_t da = z - zb;
  int64_t db = za - z;
  const int k = 8 + std::bit_width(static_cast<unsigned>(std::max(a.GetRows(), a.GetColumns())));
  const int64_t limit = int64_t(1) << (32 - k);
  // A 512 x 512 slice gives k = 18 and a limit of 16384. Halving all three together keeps da = d
  // and db = 0 at z = za, and the reverse at z = zb, so the ends stay exact.
  while (std::abs(d) > limit) {
    d >>= 1;
    da >>= 1;
    db >>= 1;
  }
  if (!out->Allocate(a.GetRows(), a.GetColumns())) return false;
  const int32_t* pa = a.GetPixels();
  const int32_t* pb = b.GetPixels();
  uint16_t* po = out->GetPixels();
  const uint32_t n = a.GetPixelCount();
  for (uint32_t i = 0; i < n; ++i) po[i] = OffsetSlicePixel(LinearBlend(pa[i], da, pb[i], db, d));
  out->SetPixelsValid(true);
  return true;
}

bool InterpolateSliceImage(MImage16* out, const MImage32& a, const MImage32& b, const MImage32& c,
                           const MImage32& d) {
  if (out == nullptr || !HasPixels(a) || !HasPixels(b) || !HasPixels(c) || !HasPixels(d) ||
      !SameSize(a, b) || !SameSize(a, c) || !SameSize(a, d))
    return false;
  const int64_t z = PositionOf(*out);
  const int64_t zb = PositionOf(b);
  const int64_t zc = PositionOf(c);
  // This also turns away b and c in falling order, so s below is never negative, and it is 0 only
  // when z equals both positions.
  if (z < zb || z > zc) {
    WarningBox("Wrong interpolation value.");
    return false;
  }
  const int64_t s = zc - zb;
  // These starting weights take b alone and stand when s is 0, where the ratios cannot be formed.
  float wa = 0.0f, wb = 1.0f, wc = 0.0f, wd = 0.0f;
  if (s != 0) {
    auto t = [&](const MImage32& image) {
      return std::fabs(static_cast<float>(z - PositionOf(image)) / static_cast<float>(s));
    };
    wa = OuterWeight(t(a));
    wb = InnerWeight(t(b));
    wc = InnerWeight(t(c));
    wd = OuterWeight(t(d));
  }
  if (!out->Allocate(a.GetRows(), a.GetColumns())) return false;
  const int32_t* pa = a.GetPixels();
  const int32_t* pb = b.GetPixels();
  const int32_t* pc = c.GetPixels();
  const int32_t* pd = d.GetPixels();
  uint16_t* po = out->GetPixels();
  const uint32_t n = a.GetPixelCount();
  for (uint32_t i = 0; i < n; ++i) {
    const float sum = wa * static_cast<float>(pa[i]) + wb * static_cast<float>(pb[i]) +
                      wc * static_cast<float>(pc[i]) + wd * static_cast<float>(pd[i]);
    const double lowest = std::min(pb[i], pc[i]);
    const double highest = std::max(pb[i], pc[i]);
    // The cubic can overshoot: with a = d = 0 and b = c = 100 the halfway sum is 112.5, which is
    // cut to 112 and then limited to 100.
    const double limited = std::clamp(std::trunc(double(sum)), lowest, highest);
    po[i] = OffsetSlicePixel(static_cast<int64_t>(limited));
  }
  out->SetPixelsValid(true);
  return true;
}

bool InterpolateDistanceImages(MImage32* out, const MImage32& a, const MImage16& b) {
  if (out == nullptr || !HasPixels(a) || !HasPixels(b) || !SameSize(a, b)) return false;
  const int64_t z = PositionOf(*out);
  const int64_t za = PositionOf(a);
  const int64_t zb = PositionOf(b);
  const int64_t d = za - zb;
  if (d == 0) return false;
  if (!out->Allocate(a.GetRows(), a.GetColumns())) return false;
  const int32_t* pa = a.GetPixels();
  const uint16_t* pb = b.GetPixels();
  int32_t* po = out->GetPixels();
  const uint32_t n = a.GetPixelCount();
  for (uint32_t i = 0; i < n; ++i) {
    const __int128 numerator = __int128(pb[i]) * (za - z) + __int128(pa[i]) * (z - zb);
    const __int128 value = numerator / d;
    // A z outside the two positions is accepted and extrapolates, so the quotient can leave the
    // int32 range and is limited before narrowing.
    po[i] = static_cast<int32_t>(std::clamp<__int128>(value, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
  }
  out->SetPixelsValid(true);
  return true;
}

bool SubsampleImage(const MImage32* in, MImage32* out, uint8_t factor) {
  if (in == nullptr || out == nullptr || factor == 0 || in->GetPixels() == nullptr) return false;
  const uint32_t rows = in->GetRows();
  const uint32_t columns = in->GetColumns();
  if (rows < 2 || columns < 2) return false;
  // Blocks stay off in's outermost rows and columns: 512 rows with factor 2 give 257, and the last
  // inner row, 255, reads rows 509 and 510. A factor above rows - 2 leaves only the two frame
  // rows.
  const uint32_t newRows = (rows - 2) / factor + 2;
  const uint32_t newColumns = (columns - 2) / factor + 2;
  // A separate buffer lets out be in itself, since source is still read while this one fills.
  // Nothing returns between here and Attach, which hands the buffer to out.
  auto* pixels = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * newRows * newColumns));
  if (pixels == nullptr) return false;
  const int32_t* source = in->GetPixels();
  for (uint32_t r = 0; r < newRows; ++r) {
    for (uint32_t c = 0; c < newColumns; ++c) {
      if (r == 0 || c == 0 || r == newRows - 1 || c == newColumns - 1) {
        pixels[r * newColumns + c] = kOutsideFrame;
        continue;
      }
      const uint32_t top = 1 + (r - 1) * factor;
      const uint32_t left = 1 + (c - 1) * factor;
      int32_t largest = source[top * columns + left];
      for (uint32_t br = top; br < top + factor; ++br)
        for (uint32_t bc = left; bc < left + factor; ++bc)
          largest = std::max(largest, source[br * columns + bc]);
      pixels[r * newColumns + c] = largest;
    }
  }
  const uint32_t position = in->GetPositionTag();
  out->Attach(pixels, static_cast<uint16_t>(newRows), static_cast<uint16_t>(newColumns));
  out->SetPositionTag(position);
  return true;
}
