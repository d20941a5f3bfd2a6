#include "imaging/SliceThreshold.h"

#include <memory>
#include <new>

#include "imaging/MImage.h"
#include "imaging/MSegmentation.h"

namespace {

// The raster's elements when it is a 2D array of exactly columns × rows elements held in full.
const uint8_t* SliceElements(const MNdArray<uint8_t>& raster, uint32_t columns, uint32_t rows) {
  if (raster.GetDimensionCount() != 2 || raster.GetSize(0) != columns ||
      raster.GetSize(1) != rows || !raster.HoldsAllElements())
    return nullptr;
  return raster.GetData();
}

}  // namespace

bool ThresholdSlice(const MNdArray<uint8_t>& raster, MSegmentation& segmentation, uint16_t slice,
                    uint8_t low, uint8_t high, uint32_t maskBit) {
  const uint16_t columns = segmentation.GetXSize();
  const uint16_t rows = segmentation.GetYSize();
  if (slice >= segmentation.GetZSize() || columns == 0 || rows == 0) return false;
  const uint8_t* pixels = SliceElements(raster, columns, rows);
  if (pixels == nullptr) return false;
  // A row holds at most one run per two columns; one list serves every row of the slice.
  std::unique_ptr<MMaskRun[]> runs(new (std::nothrow) MMaskRun[columns / 2 + 1]);
  if (!runs) return false;
  if (!segmentation.ClearMaskSlice(maskBit, slice)) return false;
  MMaskRow* maskRows = segmentation.GetSliceRows(slice);
  for (uint16_t y = 0; y < rows; ++y) {
    const uint8_t* row = pixels + uint32_t(y) * columns;
    uint16_t n = 0;
    for (uint16_t x = 0; x < columns;) {
      if (row[x] < low || row[x] > high) {
        ++x;
        continue;
      }
      const uint16_t first = x;
      while (x < columns && row[x] >= low && row[x] <= high) ++x;
      runs[n++].Set(int16_t(first), int16_t(x - 1), maskBit);
    }
    if (!maskRows[y].Merge(runs.get(), n)) return false;
  }
  return true;
}

bool MaskToGrey16(MImage16& image, MSegmentation& segmentation, uint16_t slice, uint16_t low,
                  uint16_t high, uint32_t maskBit) {
  const uint16_t columns = segmentation.GetXSize();
  const uint16_t rows = segmentation.GetYSize();
  uint16_t* pixels = image.GetPixels();
  if (slice >= segmentation.GetZSize() || pixels == nullptr || image.GetColumns() != columns ||
      image.GetRows() != rows)
    return false;
  MMaskRow* maskRows = segmentation.GetSliceRows(slice);
  const uint16_t below = uint16_t(low - 1);
  const uint16_t above = uint16_t(low + 1);
  const uint16_t underHigh = uint16_t(high - 1);
  for (uint16_t y = 0; y < rows; ++y) {
    uint16_t* row = pixels + uint32_t(y) * columns;
    MMaskRow& maskRow = maskRows[y];
    maskRow.FindRun(0);
    for (uint16_t x = 0; x < columns; ++x) {
      const bool inside = (maskRow.GetBitsAt(x) & maskBit) != 0;
      uint16_t& v = row[x];
      if (high == 0xFFFF) {
        if (!inside && v >= low) {
          v = below;
        } else if (inside && v <= low) {
          v = above;
        }
      } else if (!inside) {
        if (v >= low && v <= high) v = below;
      } else if (v <= low) {
        v = above;
      } else if (v >= high) {
        v = underHigh;
      }
    }
  }
  return true;
}

void AddToPixels(MImage16& image, uint16_t delta) {
  uint16_t* pixels = image.GetPixels();
  if (pixels == nullptr) return;
  const uint32_t n = image.GetPixelCount();
  for (uint32_t i = 0; i < n; ++i) pixels[i] = uint16_t(pixels[i] + delta);
}
