// MImageVolume::Reslice and its walks.
#include "imaging/VolumeReslice.h"

#include <cmath>

#include "foundation/NumericHelpers.h"
#include "imaging/MImageVolume.h"
#include "imaging/MRasterIterator.h"
#include "scene/MZoomTable.h"

ResliceCase ChooseResliceCase(const float n[3]) {
  if (n[0] == 0.0f && n[1] == 0.0f && n[2] == 1.0f) return ResliceCase::Axial;
  if (n[0] == 0.0f && n[1] == -1.0f && n[2] == 0.0f) return ResliceCase::Coronal;
  if (n[0] == 1.0f && n[1] == 0.0f && n[2] == 0.0f) return ResliceCase::Sagittal;
  if (n[2] == 0.0f) return ResliceCase::LineXY;
  if (n[1] == 0.0f) return ResliceCase::LineXZ;
  if (n[0] == 0.0f) return ResliceCase::LineYZ;
  return ResliceCase::Unsupported;
}

namespace {

// trunc(v) into out; false for a value that is not finite or does not fit 32 bits.
bool TruncateIndex(float v, int32_t& out) {
  if (!std::isfinite(v) || !(v > -2147483648.0f && v < 2147483648.0f)) return false;
  out = TruncateToInt(v);
  return true;
}

// Whether trunc(v) is an index in 0 .. limit - 1.
bool IndexInside(float v, uint32_t limit, int32_t& index) {
  return TruncateIndex(v, index) && index >= 0 && static_cast<uint32_t>(index) < limit;
}

void FillRaster(const MRasterIterator& raster, uint8_t value) {
  uint32_t i, j;
  for (uint8_t* p = raster.First(i, j); p != nullptr; p = raster.Next(p, i, j)) *p = value;
}

// Writes columns 0 .. count - 1 of a run (null: no run) to dst, stride bytes apart.
void WriteRunRow(uint8_t* dst, int32_t stride, uint32_t count, const MImageRun* run,
                 const uint8_t* lut) {
  const uint8_t background = lut[0];
  uint32_t x = 0;
  if (run != nullptr && run->HasValues() && run->GetFirst() < count) {
    for (; x < run->GetFirst(); ++x, dst += stride) *dst = background;
    const uint32_t end = run->GetLast() < count ? run->GetLast() + 1u : count;
    const uint8_t* values = run->GetValues();
    for (uint32_t k = 0; x < end; ++x, ++k, dst += stride) *dst = lut[values[k]];
  }
  for (; x < count; ++x, dst += stride) *dst = background;
}

uint8_t SampleRun(const MImageRun* run, uint32_t column, const uint8_t* lut) {
  return run != nullptr && run->Holds(column) ? lut[run->ValueAt(column)] : lut[0];
}

// A family of planes that contain one volume axis: the line runs in axes a and b, the raster
// rows step along axis c. On equal lengths of u in a and b, tieTakesB makes b the major axis.
struct LineFamily {
  int a, b, c;
  bool tieTakesB;
};

}  // namespace

bool MImageVolume::Reslice(const MRasterIterator& raster, const uint8_t* lut, const float p[3],
                           const float n[3], const float u[3], const float v[3],
                           float /*scale*/) const {
  uint32_t i0, j0;
  if (lut == nullptr || p == nullptr || n == nullptr || u == nullptr || v == nullptr ||
      raster.First(i0, j0) == nullptr)
    return false;
  if (!m_runs) {
    FillRaster(raster, lut[0]);
    return true;
  }
  const ResliceCase kind = ChooseResliceCase(n);
  if (kind == ResliceCase::Unsupported || !m_slicePointers) return false;

  const uint32_t extent[3] = {m_gridSize[0], m_gridSize[1], m_gridSize[2]};
  const uint32_t width = raster.GetSize(0);
  const uint32_t height = raster.GetSize(1);
  const int32_t stride = raster.GetStride(0);

  switch (kind) {
    case ResliceCase::Axial: {
      int32_t g;
      if (!IndexInside(p[2], extent[2], g)) return false;
      for (uint32_t j = 0; j < height; ++j) {
        const MImageRun* run = j < extent[1] ? GetGridRun(static_cast<uint16_t>(j),
                                                          static_cast<uint16_t>(g))
                                             : nullptr;
        WriteRunRow(raster.ElementAddress(0, j), stride, width, run, lut);
      }
      return true;
    }
    case ResliceCase::Coronal: {
      int32_t y;
      if (!IndexInside(p[1], extent[1], y)) return false;
      for (uint32_t j = 0; j < height; ++j) {
        const MImageRun* run = j < extent[2] ? GetGridRun(static_cast<uint16_t>(y),
                                                          static_cast<uint16_t>(j))
                                             : nullptr;
        WriteRunRow(raster.ElementAddress(0, j), stride, width, run, lut);
      }
      return true;
    }
    case ResliceCase::Sagittal: {
      int32_t x;
      if (!IndexInside(p[0], extent[0], x)) return false;
      // Raster row j is grid slice j, element i volume row i: one slice's runs lie together.
      for (uint32_t j = 0; j < height; ++j) {
        uint8_t* dst = raster.ElementAddress(0, j);
        const MImageRun* runs = j < extent[2] ? GetGridRun(0, static_cast<uint16_t>(j)) : nullptr;
        const uint32_t held = runs != nullptr ? (width < extent[1] ? width : extent[1]) : 0;
        uint32_t i = 0;
        for (; i < held; ++i, dst += stride)
          *dst = SampleRun(&runs[i], static_cast<uint32_t>(x), lut);
        for (; i < width; ++i, dst += stride) *dst = lut[0];
      }
      return true;
    }
    default:
      break;
  }

  const LineFamily family = kind == ResliceCase::LineXY   ? LineFamily{0, 1, 2, false}
                            : kind == ResliceCase::LineXZ ? LineFamily{0, 2, 1, true}
                                                          : LineFamily{1, 2, 0, true};
  const int a = family.a, b = family.b, c = family.c;
  float start[3] = {p[0], p[1], p[2]};
  float span[3] = {u[0], u[1], u[2]};
  if (!std::isfinite(start[a]) || !std::isfinite(start[b]) || !std::isfinite(span[a]) ||
      !std::isfinite(span[b]))
    return false;

  // Raster rows along axis c.
  int32_t c0 = 0, rowCount = 0;
  if (!TruncateIndex(p[c], c0)) return false;
  if (kind == ResliceCase::LineYZ) {
    int32_t cEnd;
    if (!TruncateIndex(p[0] + v[0], cEnd)) return false;
    rowCount = cEnd - c0;
  } else if (!TruncateIndex(v[c], rowCount)) {
    return false;
  }
  if (rowCount < 0) return false;
  if (rowCount > 0 && (c0 < 0 || static_cast<int64_t>(c0) + rowCount > extent[c])) return false;

  // The line is always walked with a rising in a; the raster's axis 0 turns round instead, so
  // that it still reads in the direction of u.
  MRasterIterator out = raster;
  if (!(span[a] > 0.0f)) {
    start[a] += span[a];
    start[b] += span[b];
    span[a] = -span[a];
    span[b] = -span[b];
    out.ReverseAxis(0);
  }
  // The walk starts in the voxel of the start point and steps |u| voxels along each axis; a
  // falling b steps downward, its stretch table built on the mirrored axis extent[b] - b so that
  // the fractions of the start fall the same way.
  const bool bFalls = !(span[b] > 0.0f);
  const float lengthA = span[a];
  const float lengthB = std::fabs(span[b]);
  const float tableStartB = bFalls ? static_cast<float>(extent[b]) - start[b] : start[b];
  const bool bMajor = family.tieTakesB ? lengthB >= lengthA : lengthB > lengthA;
  int32_t a0, b0;
  if (!TruncateIndex(start[a], a0) || !TruncateIndex(start[b], b0)) return false;

  MZoomTable table;
  if (!(bMajor ? table.Build(tableStartB, start[a], lengthB, lengthA)
               : table.Build(start[a], tableStartB, lengthA, lengthB)))
    return false;

  // The steps the walk takes along each axis, checked against the volume before anything is
  // written: the major axis steps once per visit, the minor axis once per table entry.
  const uint16_t* entries = table.GetData();
  const uint32_t count = table.GetCount();
  int64_t visits = 0;
  int64_t firstMinorStep = -1, lastMinorStep = -1;
  for (uint32_t k = 0; k < count; ++k) {
    if (entries[k] == 0) continue;
    visits += entries[k];
    if (firstMinorStep < 0) firstMinorStep = k;
    lastMinorStep = k;
  }
  if (visits > 0) {
    const int64_t lowA = bMajor ? firstMinorStep : 0, highA = bMajor ? lastMinorStep : visits - 1;
    const int64_t lowB = bMajor ? 0 : firstMinorStep, highB = bMajor ? visits - 1 : lastMinorStep;
    const int64_t aFrom = a0 + lowA, aTo = a0 + highA;
    const int64_t bFrom = bFalls ? b0 - highB : b0 + lowB;
    const int64_t bTo = bFalls ? b0 - lowB : b0 + highB;
    if (aFrom < 0 || aTo >= extent[a] || bFrom < 0 || bTo >= extent[b]) return false;
  }

  FillRaster(out, lut[0]);
  const uint32_t samples = visits < width ? static_cast<uint32_t>(visits) : width;
  const uint32_t rows =
      static_cast<uint32_t>(rowCount) < height ? static_cast<uint32_t>(rowCount) : height;
  const int32_t bDirection = bFalls ? -1 : 1;
  int32_t coord[3] = {0, 0, 0};
  int32_t majorStep = 0;
  uint32_t i = 0;
  for (uint32_t minorStep = 0; minorStep < count && i < samples; ++minorStep) {
    for (uint32_t e = 0; e < entries[minorStep] && i < samples; ++e, ++majorStep, ++i) {
      const int32_t stepA = bMajor ? static_cast<int32_t>(minorStep) : majorStep;
      const int32_t stepB = bMajor ? majorStep : static_cast<int32_t>(minorStep);
      coord[a] = a0 + stepA;
      coord[b] = b0 + bDirection * stepB;
      for (uint32_t j = 0; j < rows; ++j) {
        coord[c] = c0 + static_cast<int32_t>(j);
        const MImageRun* run =
            GetGridRun(static_cast<uint16_t>(coord[1]), static_cast<uint16_t>(coord[2]));
        *out.ElementAddress(i, j) = SampleRun(run, static_cast<uint32_t>(coord[0]), lut);
      }
    }
  }
  return true;
}
