#pragma once
// A polyline set built in code for the fit tests: set `index` of the database gets one slice per
// entry of `layers`, each holding polylines of the given point counts (points on a circle of
// radius 10 mm around the origin, slices 2 mm apart).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/Point2i.h"
#include "surface/polylines/MLayerdBaseGlobal.h"
#include "surface/polylines/MPointBlock.h"
#include "surface/polylines/MPolylineSet.h"

namespace fit_fixture {

inline void StoreCounts(MLayerdBaseGlobal& base, uint32_t index,
                        const std::vector<std::vector<int>>& layers) {
  MPolylineSet set;
  ASSERT_TRUE(set.SetSliceCount(uint32_t(layers.size())));
  for (size_t s = 0; s < layers.size(); ++s) {
    const int32_t z = int32_t(s) * 20000;
    for (int count : layers[s]) {
      auto* block = static_cast<Point2i*>(std::malloc(size_t(count) * sizeof(Point2i)));
      for (int i = 0; i < count; ++i) {
        const double angle = 6.283185307179586 * i / count;
        block[i] = Point2i{int32_t(std::lround(100000 * std::cos(angle))),
                           int32_t(std::lround(100000 * std::sin(angle)))};
      }
      MPointBlockList polyline;
      polyline.Get()->Attach(block, uint32_t(count), z);
      ASSERT_TRUE(set.GetSlice(uint32_t(s)).AddPolyline(polyline));
    }
  }
  set.RecomputeBoxes();
  base.SelectSet(index);
  ASSERT_TRUE(base.StoreSet(set));
}

// `polylines` slices of one polyline of `points` points each.
inline std::vector<std::vector<int>> Uniform(int polylines, int points) {
  return std::vector<std::vector<int>>(size_t(polylines), std::vector<int>{points});
}

}  // namespace fit_fixture
