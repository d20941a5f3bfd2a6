#pragma once
// An image volume and segmentation holding disks, one per slice, for the contour extraction
// tests: the grey value falls linearly across each disk's rim, so that the 8-bit iso-line of the
// lower threshold lies on the circle of radius r, and the mask holds the pixels whose centre lies
// within r. Radius 0 leaves a slice without mask.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "foundation/MGeometryRecord.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "scene/MGreyWindow12.h"
#include "slices/MPolyline.h"
#include "slices/MSliceLayer.h"

struct DiskMasks {
  static constexpr uint16_t kColumns = 40;
  static constexpr uint16_t kRows = 36;
  static constexpr float kPixelSize = 0.5f;
  static constexpr uint16_t kLower = 2000;
  static constexpr float kCentreX = 19.3f;
  static constexpr float kCentreY = 17.6f;
  // Grey values per pixel of distance across the rim.
  static constexpr float kRimSlope = 300.0f;

  MImageVolume volume;
  MSegmentation segmentation;
  MGreyWindow12 window;
  std::vector<float> radii;
  std::vector<float> positions;

  static float Distance(int x, int y) { return std::hypot(x - kCentreX, y - kCentreY); }
  static uint16_t Grey(float radius, int x, int y) {
    if (radius <= 0.0f) return 0;
    const float g = float(kLower) + kRimSlope * (radius - Distance(x, y));
    return g <= 0.0f ? 0 : g >= 4095.0f ? 4095 : uint16_t(std::lround(g));
  }

  // One slice per radius at positions 12.5, 14, 15.5 ... mm; mask `mask` with the pair (kLower,
  // upper).
  void Build(const std::vector<float>& sliceRadii, uint16_t mask, uint16_t upper) {
    radii = sliceRadii;
    const uint16_t slices = uint16_t(radii.size());
    ASSERT_TRUE(volume.Create(kColumns, kRows, slices));
    volume.GetGeometry().Get()->pixelSize = kPixelSize;
    ASSERT_TRUE(segmentation.Create(kColumns, kRows, slices, 0, 0, 0));
    segmentation.UseMask(mask)->SetThreshold(kLower, upper, 0, 1);
    std::vector<uint16_t> row(kColumns);
    for (uint16_t s = 0; s < slices; ++s) {
      positions.push_back(12.5f + 1.5f * s);
      ASSERT_TRUE(volume.SetSlicePosition(s, positions.back()));
      for (uint16_t y = 0; y < kRows; ++y) {
        for (uint16_t x = 0; x < kColumns; ++x) {
          row[x] = Grey(radii[s], x, y);
          if (radii[s] > 0.0f && Distance(x, y) <= radii[s]) {
            ASSERT_TRUE(segmentation.GetRow(y, s)->InsertRun(x, x, 1u << mask, 0));
          }
        }
        uint16_t low = 0, high = 0;
        ASSERT_GE(volume.SetRun(y, s, row.data(), 0, kColumns - 1, window, low, high), 0);
      }
    }
  }

  // trunc(position × 10000) of slice s.
  int32_t Height(uint32_t s) const { return int32_t(std::trunc(double(positions[s]) * 10000.0)); }
  // π r² of slice s in mm².
  double DiskArea(uint32_t s) const {
    const double r = radii[s] * kPixelSize;
    return std::numbers::pi * r * r;
  }
  // One pixel ring around the disk of slice s, in mm².
  double Ring(uint32_t s) const {
    return 2.0 * std::numbers::pi * radii[s] * kPixelSize * kPixelSize;
  }
};

// The area enclosed by closed point lists (x, y pairs in 1/10000 mm), in mm², outer contours
// and holes by their orientation.
inline double EnclosedArea(const int32_t* xy, int32_t count) {
  double twice = 0.0;
  for (int32_t i = 0; i + 1 < count; ++i)
    twice += double(xy[2 * i]) * xy[2 * i + 3] - double(xy[2 * i + 2]) * xy[2 * i + 1];
  return 0.5 * twice * 1e-8;
}

inline double LayerArea(const MSliceLayer& layer) {
  double area = 0.0;
  for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next)
    area += EnclosedArea(p->points, p->count);
  return std::fabs(area);
}
