#pragma once
// A synthetic image series built in code and held as a plain dense array, the reference the
// volume tests compare against: per stored slice and volume row either no run or a run of raw
// 12-bit grey values (some above 4095) over columns first .. last.
#include <cstdint>
#include <vector>

#include "imaging/MImageVolume.h"
#include "scene/MGreyWindow12.h"

struct DenseSeries {
  struct Row {
    bool empty = true;
    uint16_t first = 0;
    uint16_t last = 0;
    std::vector<uint16_t> grey;  // last - first + 1 raw values
  };

  uint16_t rowLength = 0;
  uint16_t rows = 0;
  uint16_t slices = 0;
  std::vector<float> positions;
  std::vector<Row> data;  // rows × slice + row, volume row order

  const Row& At(uint32_t row, uint32_t slice) const { return data[rows * slice + row]; }

  // The display value of column x of (row, slice) through window, -1 where the row holds none.
  int Display(const MGreyWindow12& window, uint32_t x, uint32_t row, uint32_t slice) const {
    const Row& r = At(row, slice);
    if (r.empty || x < r.first || x > r.last) return -1;
    const uint16_t g = r.grey[x - r.first];
    return window.GetTable()[g < 4095 ? g : 4095];
  }
};

// rowLength × rows × positions.size() voxels from a fixed seed: about one row in eight is
// empty, the others cover a random column span with values up to 5000.
inline DenseSeries MakeSeries(uint16_t rowLength, uint16_t rows, std::vector<float> positions,
                              uint32_t seed) {
  DenseSeries s;
  s.rowLength = rowLength;
  s.rows = rows;
  s.slices = static_cast<uint16_t>(positions.size());
  s.positions = std::move(positions);
  s.data.resize(static_cast<size_t>(rows) * s.slices);
  uint32_t state = seed * 2654435761u + 12345u;
  auto next = [&state](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  for (DenseSeries::Row& r : s.data) {
    if (next(8) == 0) continue;
    r.empty = false;
    uint16_t a = static_cast<uint16_t>(next(rowLength));
    uint16_t b = static_cast<uint16_t>(next(rowLength));
    if (next(4) == 0) {
      a = 0;
      b = static_cast<uint16_t>(rowLength - 1);
    }
    r.first = a < b ? a : b;
    r.last = a < b ? b : a;
    for (uint32_t x = r.first; x <= r.last; ++x)
      r.grey.push_back(static_cast<uint16_t>(next(5001)));
  }
  return s;
}

// Fills volume with the series as the project's loader does: Create, the positions and every
// run; min and max collect the grey range. False when any call is refused.
inline bool FillVolume(MImageVolume& volume, const DenseSeries& s, const MGreyWindow12& window,
                       uint16_t& min, uint16_t& max) {
  if (!volume.Create(s.rowLength, s.rows, s.slices)) return false;
  for (uint16_t k = 0; k < s.slices; ++k) {
    if (!volume.SetSlicePosition(k, s.positions[k])) return false;
    for (uint16_t r = 0; r < s.rows; ++r) {
      const DenseSeries::Row& row = s.At(r, k);
      const int32_t want = row.empty ? 0 : row.last - row.first + 1;
      if (volume.SetRun(r, k, row.empty ? nullptr : row.grey.data(), row.first, row.last, window,
                        min, max) != want)
        return false;
    }
  }
  return true;
}

// FillVolume, then the geometry shared with `geometry`, the slice grid and the tilt tables.
inline bool LoadVolume(MImageVolume& volume, const DenseSeries& s, const MGreyWindow12& window,
                       MHandle<MGeometryRecord>& geometry) {
  uint16_t min = 4096, max = 0;
  if (!FillVolume(volume, s, window, min, max)) return false;
  volume.GetGeometry() = geometry;
  return volume.BuildSliceGrid() && volume.CorrectGantryTilt();
}
