#pragma once
// ResliceLineWalk: the voxels an oblique reslice shows, shared by the grey volume's reslice and
// the mask overlay of the same plane so that both walk exactly the same voxels.
//
// A plane of case LineXY, LineXZ or LineYZ contains one volume axis c; the line runs in the
// other two axes a and b. Raster row j is layer c0 + j of axis c (c0 = trunc(p[c])), and raster
// element i of a row is the i-th voxel of the digital line that starts in the voxel of p and
// steps |u| voxels along a and b, counted with a stretch table on the major axis (on equal
// lengths, b is major for LineXZ and LineYZ). A line given backwards in a is walked forwards
// with the raster's axis 0 turned round, so that the raster still reads in the direction of u;
// a falling b steps downward, its table built on the mirrored axis extent[b] - b.
#include <cstdint>

#include "imaging/MRasterIterator.h"
#include "imaging/VolumeReslice.h"
#include "scene/MZoomTable.h"

class ResliceLineWalk {
 public:
  ResliceLineWalk() = default;
  ResliceLineWalk(const ResliceLineWalk&) = delete;
  ResliceLineWalk& operator=(const ResliceLineWalk&) = delete;

  // Plans the walk of `kind` (one of the line cases) through a volume of extent[0] x extent[1]
  // x extent[2] voxels onto `raster`. The layers are trunc(p[c]) up to trunc(v[c]) of them
  // (LineYZ: up to trunc(p[0] + v[0]), exclusive); at most the raster's height of them are
  // walked, and at most its width of voxels on the line. → false when a coordinate is not
  // finite or does not fit 32 bits, the layer count is negative, the layers or any voxel the
  // line visits lie outside the volume, or the table cannot be built; nothing may be written
  // then.
  bool Plan(ResliceCase kind, const uint32_t extent[3], const MRasterIterator& raster,
            const float p[3], const float u[3], const float v[3]);

  // The raster as walked: the planned raster, axis 0 turned round for a line given backwards.
  const MRasterIterator& Raster() const { return raster_; }

  // Calls visit(pixel, voxel) for each raster element the walk reaches, voxel[0..2] holding
  // its x, y and grid-slice index (inside the volume); line voxels in order, the rows of each
  // voxel from row 0 up.
  template <class Visit>
  void Walk(Visit&& visit) const;

 private:
  MRasterIterator raster_;
  MZoomTable table_;
  int a_ = 0, b_ = 0, c_ = 0;
  int32_t a0_ = 0, b0_ = 0, c0_ = 0;
  int32_t bDirection_ = 1;
  bool bMajor_ = false;
  // Voxels of the line and layers walked.
  uint32_t samples_ = 0;
  uint32_t rows_ = 0;
};

template <class Visit>
void ResliceLineWalk::Walk(Visit&& visit) const {
  const uint16_t* entries = table_.GetData();
  const uint32_t count = table_.GetCount();
  int32_t voxel[3] = {0, 0, 0};
  int32_t majorStep = 0;
  uint32_t i = 0;
  for (uint32_t minorStep = 0; minorStep < count && i < samples_; ++minorStep) {
    for (uint32_t e = 0; e < entries[minorStep] && i < samples_; ++e, ++majorStep, ++i) {
      const int32_t stepA = bMajor_ ? static_cast<int32_t>(minorStep) : majorStep;
      const int32_t stepB = bMajor_ ? majorStep : static_cast<int32_t>(minorStep);
      voxel[a_] = a0_ + stepA;
      voxel[b_] = b0_ + bDirection_ * stepB;
      for (uint32_t j = 0; j < rows_; ++j) {
        voxel[c_] = c0_ + static_cast<int32_t>(j);
        visit(*raster_.ElementAddress(i, j), voxel);
      }
    }
  }
}
