#include "imaging/MBrushRaster.h"

#include <cstdint>
#include <cstring>

#include "imaging/MEditBrush.h"

bool MBrushRaster::Resize(uint32_t nx, uint32_t ny, uint32_t nz) {
  if (!SetSize(nx, ny, nz)) return false;
  const uint32_t count = GetElementCount();
  if (count != 0 && HoldsAllElements()) std::memset(GetData(), 0, count);
  return true;
}

bool MBrushRaster::Stamp(MEditBrush& brush, int32_t& x, int32_t& y, uint8_t value) {
  const uint32_t count = GetElementCount();
  if (count == 0 || !HoldsAllElements()) return false;
  const int64_t columns = GetSize(0);
  const int64_t rows = GetDimensionCount() >= 2 ? GetSize(1) : 1;
  if (columns > INT32_MAX) return false;
  const int32_t width = brush.GetWidth();
  const int32_t height = brush.GetHeight();
  if (width > columns || height > rows) return false;
  if (!brush.IsBuiltFor(int32_t(columns)) && !brush.BuildFor(int32_t(columns))) return false;
  const int64_t hw = width / 2;
  const int64_t hh = height / 2;
  int64_t cx = x < hw ? hw : x;
  if (cx > columns - hw - 1) cx = columns - hw - 1;
  int64_t cy = y < hh ? hh : y;
  if (cy > rows - hh - 1) cy = rows - hh - 1;
  x = int32_t(cx);
  y = int32_t(cy);
  uint8_t* centre = GetData() + (cy * columns + cx);
  const int32_t* offsets = brush.GetOffsets();
  for (uint32_t k = 0, n = brush.GetOffsetCount(); k < n; ++k) centre[offsets[k]] = value;
  return true;
}

void MBrushRaster::ThresholdMarked(const MNdArray<uint16_t>& grey, uint16_t low, uint16_t high) {
  if (!HoldsAllElements() || !grey.HoldsAllElements()) return;
  const uint32_t ownCount = GetElementCount();
  const uint32_t greyCount = grey.GetElementCount();
  const uint32_t count = ownCount < greyCount ? ownCount : greyCount;
  uint8_t* marks = GetData();
  const uint16_t* values = grey.GetData();
  for (uint32_t i = 0; i < count; ++i) {
    if (marks[i] != 2) continue;
    const uint16_t v = values[i] > 4095 ? 4095 : values[i];
    marks[i] = (v >= low && v <= high) ? 1 : 0;
  }
}
