#pragma once
// A small synthetic project for the image slice tests, by default a volume of 16 columns, 12 rows
// and 8 slices 2 mm apart with 0.5 mm pixels (orientation "RPB"), whose 12-bit grey value is
// 200 · x + 100 (display value about 12.5 · x), and two masks: mask 0 the box x 2..5, y 2..5, z 1..6,
// mask 1 the box x 8..12, y 6..9, z 2..5. Mask 0 is current.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/MGeometryRecord.h"
#include "foundation/MObjectRef.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/objects/IVImageSeg3D.h"
#include "imaging/objects/IVParImageSeg3D.h"
#include "scene/MGreyWindow12.h"

namespace slicefixture {

constexpr uint16_t kX = 16, kY = 12, kZ = 8;

struct Box {
  uint32_t bit, x0, x1, y0, y1, z0, z1;
};
inline const std::vector<Box> kMasks = {{1u, 2, 5, 2, 5, 1, 6}, {2u, 8, 12, 6, 9, 2, 5}};

// The project's shape: sizes, the boxes of the masks, pixel size and slice spacing (mm), and the
// grey value step per column (grey value step · x + 100).
struct Shape {
  uint16_t x = kX, y = kY, z = kZ;
  std::vector<Box> masks = kMasks;
  float pixelSize = 0.5f, spacing = 2.0f;
  uint16_t greyStep = 200;
};

// The mask bits of voxel (x, y, z).
inline uint32_t MaskBits(const std::vector<Box>& boxes, uint32_t x, uint32_t y, uint32_t z) {
  uint32_t bits = 0;
  for (const Box& b : boxes)
    if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1 && z >= b.z0 && z <= b.z1) bits |= b.bit;
  return bits;
}

// Fills the object's volume and segmentation with the project above.
inline void FillProject(IVImageSeg3D& slice, const Shape& shape) {
  const uint16_t x = shape.x, y = shape.y, z = shape.z;
  MImageVolume& volume = *slice.GetVolume();
  MGreyWindow12 window;
  ASSERT_TRUE(volume.Create(x, y, z));
  std::vector<uint16_t> row(x);
  for (uint16_t c = 0; c < x; ++c) row[c] = uint16_t(shape.greyStep * c + 100);
  uint16_t min = 4096, max = 0;
  for (uint16_t k = 0; k < z; ++k) {
    ASSERT_TRUE(volume.SetSlicePosition(k, shape.spacing * k));
    for (uint16_t r = 0; r < y; ++r)
      ASSERT_GE(volume.SetRun(r, k, row.data(), 0, uint16_t(x - 1), window, min, max), 0);
  }
  MGeometryRecord& geometry = *volume.GetGeometry().Get();
  geometry.pixelSize = shape.pixelSize;
  std::memcpy(geometry.orientation, "RPB", 4);
  ASSERT_TRUE(volume.BuildSliceGrid());

  MSegmentation& masks = *slice.GetSegmentation();
  ASSERT_TRUE(masks.Create(x, y, z, 0, 0, 0));
  ASSERT_TRUE(masks.SetSliceOrder(volume.GetSliceOrder()));
  for (const Box& b : shape.masks) {
    for (uint16_t n = 0; n < 16; ++n)
      if (b.bit == 1u << n) masks.UseMask(n);
  }
  for (uint16_t k = 0; k < z; ++k)
    for (uint16_t r = 0; r < y; ++r) {
      std::vector<MMaskRun> runs;
      for (uint32_t c = 0; c < x;) {
        const uint32_t bits = MaskBits(shape.masks, c, r, k);
        uint32_t end = c + 1;
        while (end < x && MaskBits(shape.masks, end, r, k) == bits) ++end;
        if (bits != 0) {
          MMaskRun run;
          run.Set(int16_t(c), int16_t(end - 1), bits);
          runs.push_back(run);
        }
        c = end;
      }
      ASSERT_TRUE(masks.GetRow(r, k)->Merge(runs.data(), uint16_t(runs.size())));
    }
}

inline void FillProject(IVImageSeg3D& slice) { FillProject(slice, Shape()); }

// A record of the type at the middle of its axis.
inline MObjectRef Record(uint32_t type, float position) {
  MObjectRef record("IVParImageSeg3D");
  IVParImageSeg3D::From(record.GetObject())->SetOrientation(type, position);
  return record;
}

inline IVParImageSeg3D& Par(MObjectRef& record) { return *IVParImageSeg3D::From(record.GetObject()); }

// The two-mask volume of the slice tests: 64 × 48 × 32 with mask 0 (current) the box
// x 6..33, y 6..27, z 4..27 and mask 1 the box x 30..57, y 20..41, z 8..19 (both cut by the middle
// slice of every orientation, overlapping at x 30..33, y 20..27, z 8..19); 1 mm pixels, slices
// 2 mm apart.
inline Shape TwoMaskShape() {
  Shape shape;
  shape.x = 64, shape.y = 48, shape.z = 32;
  shape.masks = {{1u, 6, 33, 6, 27, 4, 27}, {2u, 30, 57, 20, 41, 8, 19}};
  shape.pixelSize = 1.0f, shape.spacing = 2.0f;
  shape.greyStep = 60;
  return shape;
}

}  // namespace slicefixture
