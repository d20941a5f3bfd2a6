/*
 * Helpers that change or release whole images around contour tracing. They work directly on the
 * row-by-row pixel buffer, except the grey mapping, which goes through the virtual pixel access so
 * that one routine serves different pixel types. Most share one check for a missing or empty
 * buffer, and coordinates are clipped or widened before they become indices. The operations keep
 * no state between calls, so they need no particular order.
 */
#include "surface/contours/SliceImageHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/MBinaryFile.h"
#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"

namespace {

template <typename Pixel>
void SetBorder(MPlainImage<Pixel>* image, Pixel value) {
  if (image == nullptr) return;
  Pixel* pixels = image->GetPixels();
  const uint32_t rows = image->GetRows();
  const uint32_t columns = image->GetColumns();
  if (pixels == nullptr || rows == 0 || columns == 0) return;
  std::fill(pixels, pixels + columns, value);
  std::fill(pixels + (rows - 1) * columns, pixels + rows * columns, value);
  // The first and last rows are already filled, so an image of 4 rows visits rows 1 and 2 here,
  // and one of 1 or 2 rows visits none. With a single column both writes hit the same pixel.
  for (uint32_t r = 1; r + 1 < rows; ++r) {
    pixels[r * columns] = value;
    pixels[r * columns + columns - 1] = value;
  }
}

template <typename Pixel>
bool HasPixels(const MPlainImage<Pixel>* image) {
  return image != nullptr && image->GetPixels() != nullptr && image->GetPixelCount() != 0;
}

// The 16-bit code of a signed distance d (1/100 pixel) from the rectangle's edge pixels.
uint16_t EncodedRectangleDistance(int64_t d) {
  // Distance 0 is coded as 32716. The clamp keeps far pixels from wrapping round: 327 pixels
  // outside gives 16 and 328 gives 0, while 328 pixels inside gives 65516 and 329 gives 65535.
  return static_cast<uint16_t>(std::clamp<int64_t>(32716 + d, 0, 65535));
}

}  // namespace

void SetImageBorder8(MImage8* image, uint8_t value) { SetBorder(image, value); }
void SetImageBorder16(MImage16* image, uint16_t value) { SetBorder(image, value); }
void SetImageBorder32(MImage32* image, int32_t value) { SetBorder(image, value); }

void FreeImageData(MImage* image) {
  if (image != nullptr) image->Free();
}

void FreeImageDataAlt(MImage* image) { FreeImageData(image); }

void FreeImageBuffers(MImage* image) {
  if (image == nullptr) return;
  image->Free();
  // The cast yields null for other image types, for which the Free above is all that happens.
  if (auto* compressed = dynamic_cast<MCompressedImage*>(image)) compressed->DeletePlain();
}

bool CombineImages(MImage16* a, const MImage16* b) {
  if (!HasPixels(a) || !HasPixels(b)) return false;
  if (a->GetRows() != b->GetRows() || a->GetColumns() != b->GetColumns()) return false;
  uint16_t* target = a->GetPixels();
  const uint16_t* other = b->GetPixels();
  const uint32_t n = a->GetPixelCount();
  for (uint32_t i = 0; i < n; ++i) target[i] = std::max(target[i], other[i]);
  return true;
}

bool RectangleDistanceImage(MImage16* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!HasPixels(image)) return false;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  uint16_t* pixels = image->GetPixels();
  const int64_t rows = image->GetRows();
  const int64_t columns = image->GetColumns();
  for (int64_t r = 0; r < rows; ++r) {
    // Signed offset of the row from the rectangle's row range: 0 within it.
    const int64_t dy = r < y0 ? y0 - r : (r > y1 ? r - y1 : 0);
    for (int64_t c = 0; c < columns; ++c) {
      const int64_t dx = c < x0 ? x0 - c : (c > x1 ? c - x1 : 0);
      int64_t d;
      if (dx == 0 && dy == 0) {
        // For columns 2..10 and rows 3..9, pixel (4, 5) has edge distances 6, 2, 2 and 4; the
        // smallest gives d = 200 and the code 32916.
        d = 100 * std::min({x1 - c, c - x0, r - y0, y1 - r});
      } else if (dx == 0 || dy == 0) {
        // One of the two offsets is 0 here, so their sum is the straight distance.
        d = -100 * (dx + dy);
      } else {
        const double reach = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
        // The distance is cut to whole pixels before scaling: offsets 3 and 4 give 5 and d = -500,
        // while offsets 1 and 1 give 1.41 and d = -100.
        d = -100 * static_cast<int64_t>(reach);
      }
      pixels[r * columns + c] = EncodedRectangleDistance(d);
    }
  }
  return true;
}

void FillSquare16(MImage16* image, int32_t x, int32_t y, uint16_t value, uint16_t size) {
  if (!HasPixels(image)) return;
  const int64_t columns = image->GetColumns();
  const int64_t c0 = std::max<int64_t>(x, 0);
  // The end column is formed in 64 bits, since x + size could overflow int32 for a large x. With x
  // = -2 and size 5, columns 0 to 2 are filled.
  const int64_t c1 = std::min<int64_t>(int64_t(x) + size, columns);
  const int64_t r0 = std::max<int64_t>(y, 0);
  const int64_t r1 = std::min<int64_t>(int64_t(y) + size, image->GetRows());
  uint16_t* pixels = image->GetPixels();
  for (int64_t r = r0; r < r1; ++r)
    for (int64_t c = c0; c < c1; ++c) pixels[r * columns + c] = value;
}

void ClearColumnRun8(MImage8* image, uint16_t column, uint16_t row0, uint16_t row1) {
  if (!HasPixels(image) || column >= image->GetColumns()) return;
  if (row0 > row1) std::swap(row0, row1);
  const uint32_t columns = image->GetColumns();
  // The pixel check guarantees at least one row, so the subtraction cannot go below 0. When both
  // rows lie beyond the image, the loop does not run.
  const uint32_t last = std::min<uint32_t>(row1, image->GetRows() - 1u);
  uint8_t* pixels = image->GetPixels();
  for (uint32_t r = row0; r <= last; ++r) pixels[r * columns + column] = 0;
}

bool ReadImagePixels32(MImage32* image, MBinaryFile& file) {
  if (!HasPixels(image)) return false;
  const uint32_t n = image->GetPixelCount();
  return file.Read32(image->GetPixels(), static_cast<int32_t>(n)) == static_cast<int32_t>(n);
}

bool CopyImagePixels16(MImage16* target, const MImage16* source) {
  if (!HasPixels(target) || !HasPixels(source)) return false;
  const uint32_t n = source->GetPixelCount();
  // Only the pixel counts are compared, so images of different shape are accepted and their pixels
  // keep buffer order, not row and column.
  if (target->GetPixelCount() < n) return false;
  std::copy(source->GetPixels(), source->GetPixels() + n, target->GetPixels());
  return true;
}

void MapImageGreyValues(MImage* image, int32_t low, int32_t high, int32_t outLow, int32_t outHigh) {
  if (image == nullptr || image->GetData() == nullptr) return;
  const uint32_t n = image->GetPixelCount();
  const int64_t span = int64_t(high) - low;
  const float slope =
      span > 0 ? static_cast<float>(int64_t(outHigh) - outLow) / static_cast<float>(span) : 0.0f;
  // The output bounds may come in descending order for an inverted window, so they are sorted for
  // the clamp.
  const double lowest = std::min(outLow, outHigh);
  const double highest = std::max(outLow, outHigh);
  // Between the bounds; the single-precision sum can overshoot an extreme output bound by a
  // rounding step, which is kept to the bound so that the conversion stays defined.
  auto between = [&](int64_t offset) {
    // For a window of 100..300 mapped to 0..255 the slope is 1.275, so pixel 200 has offset 100
    // and becomes 127 after truncation.
    const float value = static_cast<float>(offset) * slope + static_cast<float>(outLow);
    return static_cast<int32_t>(std::clamp(std::trunc(double(value)), lowest, highest));
  };
  constexpr int64_t kLargestTable = 4096;
  std::vector<int32_t> table;
  // A window of up to 4096 steps is computed once per offset; a wider one leaves the table empty
  // and is computed per pixel with the same formula, so both ways give equal results.
  if (span > 0 && span <= kLargestTable) {
    table.resize(static_cast<size_t>(span));
    for (int64_t offset = 0; offset < span; ++offset) table[size_t(offset)] = between(offset);
  }
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t v = image->GetPixel(i);
    int32_t mapped;
    // With high <= low, a pixel above low is also at or above high, so these two tests catch every
    // value and the zero slope is never used.
    if (v <= low) {
      mapped = outLow;
    } else if (v >= high) {
      mapped = outHigh;
    } else {
      // Here low < v < high, so the offset runs from 1 to span - 1 and stays inside the table.
      const int64_t offset = int64_t(v) - low;
      mapped = table.empty() ? between(offset) : table[size_t(offset)];
    }
    image->SetPixel(mapped, i);
  }
}
