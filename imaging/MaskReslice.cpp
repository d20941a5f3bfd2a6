// The mask overlay of a plane and its walks.
#include "imaging/MaskReslice.h"

#include <bit>

#include "imaging/MRasterIterator.h"
#include "imaging/MSegmentation.h"
#include "imaging/ResliceLineWalk.h"
#include "imaging/VolumeReslice.h"

namespace {

struct Overlay {
  uint8_t addValue;
  uint8_t paletteBase;
  uint32_t activeMask;
  uint32_t visibleMask;
  uint16_t activeOnly;

  void Paint(uint8_t& pixel, uint32_t bits) const {
    const uint32_t shown = bits & visibleMask;
    if (shown == 0) return;
    if ((shown & activeMask) != 0) {
      pixel = uint8_t(pixel + addValue);
      return;
    }
    const uint32_t ownColours = shown & 0xFFFFu;
    if (activeOnly == 0 && ownColours != 0)
      pixel = uint8_t(paletteBase + std::countr_zero(ownColours));
  }
};

// Whether every grid slice shows a stored slice, so that no walk meets a missing slice.
bool GridIsComplete(MSegmentation& segmentation) {
  const uint32_t grid = segmentation.GetGridSize(2);
  if (grid == 0) return false;
  for (uint32_t g = 0; g < grid; ++g)
    if (segmentation.GetGridRows(uint16_t(g)) == nullptr) return false;
  return true;
}

// Paints the columns below count of a row's runs to dst, stride bytes per column.
void PaintRuns(const MMaskRow& row, uint8_t* dst, int32_t stride, uint32_t count,
               const Overlay& overlay) {
  for (uint16_t i = 0; i < row.GetCount(); ++i) {
    const MMaskRun& run = row.GetRun(i);
    if ((run.bits & overlay.visibleMask) == 0 || run.last < 0) continue;
    const uint32_t first = run.first < 0 ? 0u : uint32_t(run.first);
    if (first >= count) break;
    const uint32_t end = uint32_t(run.last) < count ? uint32_t(run.last) + 1 : count;
    for (uint32_t x = first; x < end; ++x) overlay.Paint(dst[int64_t(x) * stride], run.bits);
  }
}

// The oblique walk, voxel by voxel as the image volume walks it.
bool PaintLine(MSegmentation& segmentation, const MRasterIterator& raster, ResliceCase kind,
               const Overlay& overlay, const float p[3], const float u[3], const float v[3]) {
  const uint32_t extent[3] = {segmentation.GetGridSize(0), segmentation.GetGridSize(1),
                              segmentation.GetGridSize(2)};
  ResliceLineWalk walk;
  if (!walk.Plan(kind, extent, raster, p, u, v)) return false;
  walk.Walk([&](uint8_t& pixel, const int32_t voxel[3]) {
    MMaskRow& row = segmentation.GetGridRows(uint16_t(voxel[2]))[voxel[1]];
    overlay.Paint(pixel, row.FindRun(voxel[0]));
  });
  return true;
}

}  // namespace

bool Reslice(MSegmentation& segmentation, const MRasterIterator& raster, uint8_t addValue,
             uint8_t paletteBase, uint32_t activeMask, uint32_t visibleMask, const float p[3],
             const float n[3], const float u[3], const float v[3], uint16_t activeOnly) {
  uint32_t i0, j0;
  if (p == nullptr || n == nullptr || u == nullptr || v == nullptr ||
      raster.First(i0, j0) == nullptr || !GridIsComplete(segmentation))
    return false;
  const Overlay overlay{addValue, paletteBase, activeMask, visibleMask, activeOnly};
  const uint32_t width = raster.GetSize(0);
  const uint32_t height = raster.GetSize(1);
  const int32_t stride = raster.GetStride(0);
  const uint32_t ySize = segmentation.GetYSize();
  const uint32_t grid = segmentation.GetGridSize(2);
  const uint32_t gridRows = grid < height ? grid : height;

  const ResliceCase kind = ChooseResliceCase(n);
  switch (kind) {
    case ResliceCase::Axial: {
      int32_t g;
      if (!IndexInside(p[2], grid, g)) return false;
      const MMaskRow* rows = segmentation.GetGridRows(uint16_t(g));
      for (uint32_t y = 0; y < ySize && y < height; ++y)
        PaintRuns(rows[y], raster.ElementAddress(0, y), stride, width, overlay);
      return true;
    }
    case ResliceCase::Coronal: {
      int32_t y;
      if (!IndexInside(p[1], ySize, y)) return false;
      for (uint32_t g = 0; g < gridRows; ++g)
        PaintRuns(segmentation.GetGridRows(uint16_t(g))[y], raster.ElementAddress(0, g), stride,
                  width, overlay);
      return true;
    }
    case ResliceCase::Sagittal: {
      int32_t x;
      if (!IndexInside(p[0], segmentation.GetXSize(), x)) return false;
      for (uint32_t g = 0; g < gridRows; ++g) {
        MMaskRow* rows = segmentation.GetGridRows(uint16_t(g));
        for (uint32_t y = 0; y < ySize && y < width; ++y)
          overlay.Paint(*raster.ElementAddress(y, g), rows[y].FindRun(x));
      }
      return true;
    }
    case ResliceCase::LineXY:
    case ResliceCase::LineXZ:
    case ResliceCase::LineYZ:
      return PaintLine(segmentation, raster, kind, overlay, p, u, v);
    case ResliceCase::Unsupported:
      break;
  }
  return false;
}
