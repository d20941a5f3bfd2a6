// The mask overlay of a plane and its walks.
#include "imaging/MaskReslice.h"

#include <bit>
#include <cmath>

#include "foundation/NumericHelpers.h"
#include "imaging/MRasterIterator.h"
#include "imaging/MSegmentation.h"
#include "imaging/VolumeReslice.h"
#include "scene/MZoomTable.h"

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

// trunc(v) into out; false for a value that is not finite or does not fit 32 bits.
bool Truncate(float v, int32_t& out) {
  if (!std::isfinite(v) || !(v > -2147483648.0f && v < 2147483648.0f)) return false;
  out = TruncateToInt(v);
  return true;
}

bool TruncateBelow(float v, uint32_t limit, int32_t& out) {
  return Truncate(v, out) && out >= 0 && uint32_t(out) < limit;
}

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

// The planes that contain one volume axis: the line runs in axes a and b, the raster rows step
// along axis c; on equal lengths of u in a and b, tieTakesB makes b the major axis.
struct LineFamily {
  int a, b, c;
  bool tieTakesB;
};

// The oblique walk, voxel by voxel as the image volume walks it: raster element i of row j is
// the i-th voxel of the line in the raster row's layer c0 + j.
bool PaintLine(MSegmentation& segmentation, const MRasterIterator& raster, ResliceCase kind,
               const Overlay& overlay, const float p[3], const float u[3], const float v[3]) {
  const uint32_t extent[3] = {segmentation.GetGridSize(0), segmentation.GetGridSize(1),
                              segmentation.GetGridSize(2)};
  const LineFamily family = kind == ResliceCase::LineXY   ? LineFamily{0, 1, 2, false}
                            : kind == ResliceCase::LineXZ ? LineFamily{0, 2, 1, true}
                                                          : LineFamily{1, 2, 0, true};
  const int a = family.a, b = family.b, c = family.c;
  float start[3] = {p[0], p[1], p[2]};
  float span[3] = {u[0], u[1], u[2]};
  if (!std::isfinite(start[a]) || !std::isfinite(start[b]) || !std::isfinite(span[a]) ||
      !std::isfinite(span[b]))
    return false;

  int32_t firstLayer = 0, layers = 0;
  if (!Truncate(p[c], firstLayer)) return false;
  if (kind == ResliceCase::LineYZ) {
    int32_t endLayer;
    if (!Truncate(p[0] + v[0], endLayer)) return false;
    layers = endLayer - firstLayer;
  } else if (!Truncate(v[c], layers)) {
    return false;
  }
  if (layers < 0) return false;
  if (layers > 0 && (firstLayer < 0 || int64_t(firstLayer) + layers > extent[c])) return false;

  // A line given backwards is walked forwards in a with the raster's axis 0 turned round.
  MRasterIterator out = raster;
  if (!(span[a] > 0.0f)) {
    start[a] += span[a];
    start[b] += span[b];
    span[a] = -span[a];
    span[b] = -span[b];
    out.ReverseAxis(0);
  }
  const bool bFalls = !(span[b] > 0.0f);
  const float lengthA = span[a];
  const float lengthB = std::fabs(span[b]);
  const float tableStartB = bFalls ? float(extent[b]) - start[b] : start[b];
  const bool bMajor = family.tieTakesB ? lengthB >= lengthA : lengthB > lengthA;
  int32_t a0, b0;
  if (!Truncate(start[a], a0) || !Truncate(start[b], b0)) return false;

  MZoomTable table;
  if (!(bMajor ? table.Build(tableStartB, start[a], lengthB, lengthA)
               : table.Build(start[a], tableStartB, lengthA, lengthB)))
    return false;
  const uint16_t* entries = table.GetData();
  const uint32_t steps = table.GetCount();

  // The line's voxels span steps on the minor axis and `visits` on the major one; all of them
  // must lie in the volume before the first pixel changes.
  int64_t visits = 0, firstStep = -1, lastStep = -1;
  for (uint32_t k = 0; k < steps; ++k) {
    if (entries[k] == 0) continue;
    visits += entries[k];
    if (firstStep < 0) firstStep = k;
    lastStep = k;
  }
  if (visits > 0) {
    const int64_t aLow = bMajor ? firstStep : 0, aHigh = bMajor ? lastStep : visits - 1;
    const int64_t bLow = bMajor ? 0 : firstStep, bHigh = bMajor ? visits - 1 : lastStep;
    const int64_t bFrom = bFalls ? b0 - bHigh : b0 + bLow;
    const int64_t bTo = bFalls ? b0 - bLow : b0 + bHigh;
    if (a0 + aLow < 0 || a0 + aHigh >= extent[a] || bFrom < 0 || bTo >= extent[b]) return false;
  }

  const uint32_t width = raster.GetSize(0);
  const uint32_t height = raster.GetSize(1);
  const uint32_t samples = visits < width ? uint32_t(visits) : width;
  const uint32_t rows = uint32_t(layers) < height ? uint32_t(layers) : height;
  const int32_t bDirection = bFalls ? -1 : 1;
  int32_t voxel[3] = {0, 0, 0};
  uint32_t i = 0;
  int32_t majorStep = 0;
  for (uint32_t minorStep = 0; minorStep < steps && i < samples; ++minorStep) {
    for (uint32_t e = 0; e < entries[minorStep] && i < samples; ++e, ++majorStep, ++i) {
      voxel[a] = a0 + (bMajor ? int32_t(minorStep) : majorStep);
      voxel[b] = b0 + bDirection * (bMajor ? majorStep : int32_t(minorStep));
      for (uint32_t j = 0; j < rows; ++j) {
        voxel[c] = firstLayer + int32_t(j);
        MMaskRow& row = segmentation.GetGridRows(uint16_t(voxel[2]))[voxel[1]];
        overlay.Paint(*out.ElementAddress(i, j), row.FindRun(voxel[0]));
      }
    }
  }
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
      if (!TruncateBelow(p[2], grid, g)) return false;
      const MMaskRow* rows = segmentation.GetGridRows(uint16_t(g));
      for (uint32_t y = 0; y < ySize && y < height; ++y)
        PaintRuns(rows[y], raster.ElementAddress(0, y), stride, width, overlay);
      return true;
    }
    case ResliceCase::Coronal: {
      int32_t y;
      if (!TruncateBelow(p[1], ySize, y)) return false;
      for (uint32_t g = 0; g < gridRows; ++g)
        PaintRuns(segmentation.GetGridRows(uint16_t(g))[y], raster.ElementAddress(0, g), stride,
                  width, overlay);
      return true;
    }
    case ResliceCase::Sagittal: {
      int32_t x;
      if (!TruncateBelow(p[0], segmentation.GetXSize(), x)) return false;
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
